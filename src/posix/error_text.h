// The words for an errno value and a way to print an error line, without
// the C library's formatting: the static viewer leaves out its printf and
// strerror, and needs these few texts only.
#pragma once

namespace selfdoc {

// The C library's words for `error`. The static viewer (built with musl)
// has its own table of musl's words for the errors file, pipe and
// terminal calls give; elsewhere the C library's strerror answers.
const char* errorText(int error);

// musl's words for `error` from that table ("No error information" for one
// it lacks); what errorText answers in the static viewer.
const char* tableErrorText(int error);

// Writes the texts one after another and a line end to standard error, in
// one write.
void writeErrorLine(const char* first, const char* second = "", const char* third = "",
                    const char* fourth = "", const char* fifth = "");

}  // namespace selfdoc
