// The page while its viewer loads: the document's text stays out of sight
// (the "js" class) for as long as the viewer's script may take over the
// screen. A page whose viewer's script never ran, because the page is cut
// short or the script is damaged, shows the text again once the page is
// read, under a sentence that says why; the viewer's script itself falls
// back for every other damage.
"use strict";
document.documentElement.className = "js";
document.addEventListener("DOMContentLoaded", () => {
    if (window.selfdoc) return;
    const $ = (id) => document.getElementById(id);
    // The elements after the text, in the page's order, tell where a cut fell.
    const data = $("data");
    const why = !data ? "it ends inside the document's text" :
        !data.nextElementSibling ? "it ends before its viewer's script" :
                                   "its viewer's script is cut short or damaged";
    const note = $("fallback");
    if (note) {
        note.textContent = `This page is damaged: ${why}, so its viewer cannot start. ` +
            (data ? "Here is the document's text." : "Here is the part of the text it holds.");
        note.hidden = false;
    }
    document.documentElement.className = "";
    window.selfdoc = {ready: Promise.resolve(), state: "failed"};
});
