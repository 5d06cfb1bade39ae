// The prebuilt viewer stub: shows the document image that `selfdoc build`
// put into its slot. It takes no arguments, reads no files and keeps no
// settings.
#include "document/stub_document.h"
#include "posix/error_text.h"
#include "terminal/show_document.h"

int main() {
    selfdoc::StubDocument document;
    if (!selfdoc::readStubDocument(document)) {
        selfdoc::writeErrorLine("selfdoc: ", document.problem[0], document.problem[1],
                                document.problem[2]);
        return 1;
    }
    return selfdoc::showDocument(selfdoc::DocumentImage(document.image), document.header);
}
