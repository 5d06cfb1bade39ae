// The browser console of a web document. It runs the web program (the
// viewer compiled to WebAssembly), draws its 80 x 25 screen in memory
// after every key, turns the keyboard, the wheel, swipes and the on-screen
// keys into PC keys, and delivers the write-out as a download or a print.
// window.selfdoc.screen() answers what it draws, in the forms of
// `selfdoc replay --screen text`, `--screen attr` and `--cursor`.
"use strict";
(() => {
    const ROWS = 25, COLUMNS = 80, STATUS_ROW = 24;
    // The smallest glyphs a reader reads without zooming, in CSS pixels.
    const LEGIBLE_SIZE = 12;
    const PALETTE = [
        "#000", "#00a", "#0a0", "#0aa", "#a00", "#a0a", "#a50", "#aaa", "#555", "#55f", "#5f5",
        "#5ff", "#f55", "#f5f", "#ff5", "#fff"
    ];
    const $ = (id) => document.getElementById(id);
    const FALLBACK_TEXT = " Here is the document's text.";
    // A part of the page that does not read as selfdoc wrote it, and what
    // the page shows instead of the viewer.
    class Damage extends Error {
        constructor(message, shown = FALLBACK_TEXT) {
            super(message);
            this.shown = shown;
        }
    }
    let state = "loading";  // then "waiting", "running", "ended" or "failed"
    let readyResolve;
    const ready = new Promise((resolve) => {
        readyResolve = resolve;
    });

    // The viewer cannot start: the page shows the document's text at its top,
    // with a sentence saying why, and nothing that looks like it works.
    function fallBack(sentence) {
        state = "failed";
        if ($("viewer")) $("viewer").hidden = true;
        document.documentElement.className = "";
        let note = $("fallback");
        if (!note) {
            note = document.createElement("p");
            note.className = "note";
            note.id = "fallback";
            document.body.prepend(note);
        }
        note.textContent = sentence;
        note.hidden = false;
        window.scrollTo(0, 0);
    }
    const fallBackDamaged = (damage) => fallBack(
        `This page is damaged: ${damage.message}, so its viewer cannot start.${damage.shown}`);

    // The page's data and elements, checked for whatever the viewer would
    // trip over: a Damage names the part that is not as selfdoc wrote it.
    const isObject = (value) =>
        value !== null && typeof value === "object" && !Array.isArray(value);
    const isByte = (value) => Number.isInteger(value) && value >= 0 && value <= 0xFF;
    const isKey = (value) => Array.isArray(value) && value.length === 2 && value.every(isByte);
    const isTable = (value, isEntry) => isObject(value) && Object.values(value).every(isEntry);
    // The commands the wheel and swipes send, by their names.
    const SENT_COMMANDS = ["Up", "Down", "PgUp", "PgDn", "Left", "Right"];
    function checkedData() {
        const ids = ["text", "viewer", "frame", "screen", "message", "keys", "more", "typing", "print"];
        for (const id of ids) {
            if (!$(id))
                throw new Damage(`it has no element with the id "${id}"`,
                    id === "text" ? " Here is what it holds." : FALLBACK_TEXT);
        }
        let data;
        try {
            data = JSON.parse($("data").textContent);
        } catch {
            throw new Damage("its viewer's data is damaged");
        }
        if (!isObject(data)) throw new Damage("its viewer's data is damaged");
        if (typeof data.glyphs !== "string" || Array.from(data.glyphs).length !== 256)
            throw new Damage("its glyph table is damaged");
        const keys = data.keys;
        const commands = isObject(keys) && Array.isArray(keys.commands) ? keys.commands : null;
        const isCommand = (command) => Array.isArray(command) && command.length === 2 &&
            typeof command[0] === "string" && isKey(command[1]);
        if (!commands || !commands.every(isCommand) ||
            !SENT_COMMANDS.every((name) => commands.some(([command]) => command === name)) ||
            !isTable(keys.codes, isByte) || !isTable(keys.keypad, isByte) ||
            !isTable(keys.moves, isByte) || !isTable(keys.field, isKey) ||
            !keys.field.Enter || !keys.field.Backspace || !isByte(keys.f1) ||
            !isByte(keys.shiftF1) || !Array.isArray(keys.characters) ||
            keys.characters.length !== 0x7F - 0x20 || !keys.characters.every(isByte))
            throw new Damage("its key tables are damaged");
        const isLabel = (label) => Array.isArray(label) && label.length === 2 &&
            /^F([1-9]|10)$/.test(label[0]) && typeof label[1] === "string";
        if (!Array.isArray(data.labels) || !data.labels.every(isLabel))
            throw new Damage("its key bar's labels are damaged");
        return data;
    }
    let data;
    try {
        data = checkedData();
    } catch (error) {
        fallBackDamaged(error);
        window.selfdoc = {ready, state};
        readyResolve();
        return;
    }
    const GLYPHS = Array.from(data.glyphs);
    // The byte of each glyph; a blank reads as the space, never as NUL.
    const BYTE_OF = new Map();
    GLYPHS.forEach((glyph, byte) => BYTE_OF.set(glyph, byte));
    const hexBytes = (hex) => (hex.match(/../g) || []).map((pair) => parseInt(pair, 16));

    // The scan codes, the keypad, the cursor keys and the viewer's commands,
    // as selfdoc wrote them into the page from the viewer's own tables.
    const KEYS = data.keys;
    const SCAN_OF = new Map(Object.entries(KEYS.codes));
    const KEYPAD_SCAN = KEYS.keypad;
    const MOVES = new Map(Object.entries(KEYS.moves));
    const CONTROL_CHARACTERS = new Map([["Enter", 0x0D], ["Escape", 0x1B], ["Backspace", 0x08]]);
    // The keys the key bar, the wheel and swipes send, by the command's name
    // ("Up", "PgDn", "Find" ...) and Enter and Backspace: [scan, character].
    const KEY = Object.fromEntries([...KEYS.commands, ...Object.entries(KEYS.field)]);
    const functionKey = (number, shift) => (shift ? KEYS.shiftF1 : KEYS.f1) + number - 1;

    // The PC key for a keyboard event, as [scan, character], or null for a key
    // the viewer leaves to the browser.
    function pcKey(event) {
        const {code, key} = event;
        const altGraph = event.ctrlKey && event.altKey;
        if (event.metaKey || (event.altKey && !altGraph)) return null;
        if (event.ctrlKey && !altGraph) return code === "KeyF" ? [SCAN_OF.get("KeyF"), 0x06] : null;
        if (/^F([1-9]|10)$/.test(code)) return [functionKey(Number(code.slice(1)), event.shiftKey), 0];
        if (code === "Tab") return null;
        const scan = SCAN_OF.get(code) || KEYPAD_SCAN[code] || 0;
        if (MOVES.has(key))
            return [code.startsWith("Numpad") ? KEYPAD_SCAN[code] : MOVES.get(key), 0];
        if (CONTROL_CHARACTERS.has(key))
            return [scan || SCAN_OF.get(key), CONTROL_CHARACTERS.get(key)];
        if (Array.from(key).length !== 1) return null;
        const character = characterOf(key);
        if (!scan && !character) return null;
        return [scan || scanOfCharacter(character), character];
    }

    // The character code of a typed glyph: ASCII, else its code page 437 byte.
    function characterOf(glyph) {
        const point = glyph.codePointAt(0);
        return point < 0x80 ? point : BYTE_OF.get(glyph) || 0;
    }
    function scanOfCharacter(character) {
        if (character < 0x20 || character > 0x7E) return 0;
        return KEYS.characters[character - 0x20];
    }

    // The screen: 25 rows, each a run of spans of cells in one attribute,
    // and the cursor. A row is drawn anew when one of its cells changed; one
    // text per run keeps that cheap. The glyphs outside printable ASCII (the
    // control bytes' symbols, accented letters), which many monospace fonts
    // lack in part, stand in spans of one cell's width of their own, and
    // runs of box drawing in spans as wide as their cells, so that a
    // fallback font cannot shift the columns after them. A grapheme
    // cluster stands in a box of its own, one cell wide or two, whatever
    // font draws it (fitClusters).
    const screenElement = $("screen");
    const rows = [];
    for (let row = 0; row < ROWS; ++row) {
        rows.push(document.createElement("div"));
        screenElement.appendChild(rows[row]);
    }
    const cursorElement = document.createElement("div");
    cursorElement.id = "cursor";
    screenElement.appendChild(cursorElement);
    const colours = document.createElement("style");
    colours.textContent = PALETTE
                              .map(
                                  (colour, i) => `#screen .f${i}{color:${colour}}` +
                                      (i < 8 ? `#screen .g${i}{background:${colour}}` : ""))
                              .join("");
    document.head.appendChild(colours);
    // The cells as the program keeps them (WebConsole): per cell the code
    // page 437 byte, the attribute, a cluster's length of UTF-8 (0 for none),
    // its width (2 for a wide cluster, 0 for the cell after it), its UTF-8.
    const CELL_BYTES = 32, ATTRIBUTE = 1, LENGTH = 2, WIDTH = 3, TEXT = 4;
    const ROW_BYTES = COLUMNS * CELL_BYTES;
    // No cell is 255 cells wide: the first drawing draws every row.
    const drawn = new Uint8Array(ROWS * ROW_BYTES).fill(0xFF);
    const utf8 = new TextDecoder();
    // A cluster's glyphs wider than its box (an emoji in a font of wider
    // glyphs, a sequence the font draws as several) are scaled down to fit
    // it: the scale of each cluster, measured once the screen is shown.
    const SCALES = new Map();
    function fitClusters(row) {
        for (const box of row.querySelectorAll(".c, .w")) {
            const glyphs = box.firstChild;
            const key = (box.classList.contains("w") ? "w" : "c") + glyphs.textContent;
            let scale = SCALES.get(key);
            if (scale === undefined) {
                glyphs.style.transform = "";
                const room = box.getBoundingClientRect().width;
                const width = glyphs.getBoundingClientRect().width;
                if (!room || !width) continue;
                scale = Math.min(1, room / width);
                SCALES.set(key, scale);
            }
            glyphs.style.transform = scale < 1 ? `scale(${scale})` : "";
        }
    }
    const classOf = (attribute) =>
        `f${attribute & 15} g${attribute >> 4 & 7}` + (attribute & 0x80 ? " k" : "");
    // The cells a row's span covers.
    const cellsOf = (span) => span.classList.contains("w") ? 2 :
        span.classList.contains("c")                         ? 1 :
                                                               span.textContent.length;
    const attributeOf = (span) => {
        const [, fore, back, blink] = /f(\d+) g(\d)( k)?/.exec(span.className);
        return Number(fore) | Number(back) << 4 | (blink ? 0x80 : 0);
    };
    // How a cell's glyph is laid out: in a run of plain text, alone in a
    // cell of its own ("s"), or in a run of box drawing ("b") as wide as its
    // cells, whose glyphs stay in one text so that lines have no seams.
    const kindOf = (character) => character >= 0xB0 && character <= 0xDF ? "b" :
        (character > 0 && character < 0x20) || character >= 0x7F       ? "s" :
                                                                          "";

    // The spans of row `row`'s cells from column `from` to before `to`.
    function spansOf(row, bytes, from = 0, to = COLUMNS) {
        const spans = [];
        let text = "", attribute = -1, kind = "", cells = 0;
        // A cluster: its glyphs in a span in a box one cell wide ("c") or two ("w").
        const cluster = (at, wide) => {
            close();
            attribute = -1;
            const box = document.createElement("span");
            box.className = classOf(bytes[at + ATTRIBUTE]) + (wide ? " w" : " c");
            const glyphs = document.createElement("span");
            glyphs.textContent = utf8.decode(bytes.subarray(at + TEXT, at + TEXT + bytes[at + LENGTH]));
            box.appendChild(glyphs);
            spans.push(box);
        };
        const close = () => {
            if (text === "") return;
            const span = document.createElement("span");
            span.className = classOf(attribute) + (kind ? " " + kind : "");
            if (kind === "b") span.style.width = cells + "ch";
            span.textContent = text;
            spans.push(span);
            text = "";
            cells = 0;
        };
        for (let column = from; column < to; ++column) {
            const at = row * ROW_BYTES + column * CELL_BYTES;
            // The cell after a wide cluster is drawn with it.
            if (bytes[at + WIDTH] === 0 && column > from) continue;
            if (bytes[at + LENGTH] && bytes[at + WIDTH]) {
                cluster(at, bytes[at + WIDTH] === 2 && column + 1 < to);
                continue;
            }
            const character = bytes[at];
            const cellKind = kindOf(character);
            if (bytes[at + ATTRIBUTE] !== attribute || cellKind !== kind || kind === "s") close();
            attribute = bytes[at + ATTRIBUTE];
            kind = cellKind;
            text += GLYPHS[character];
            ++cells;
        }
        close();
        return spans;
    }

    // On a phone held upright the screen pans, and the end of the status
    // line, where Row= and Col= stand, lies beyond the view until the
    // reader pans there: a copy of it, from Row= on behind a blank, stays
    // at the view's right edge (position: sticky in the frame) over the
    // status line's other cells, and goes once the cells themselves are in
    // view. It is no part of the 80 x 25 cells the screen answers.
    const pin = document.createElement("span");
    pin.id = "pin";
    pin.hidden = true;
    screenElement.insertBefore(pin, cursorElement);
    // Row= and Col= with their digits at the end of the status line; a
    // prompt or a notice there has no copy.
    const FIGURE = /Row=\d+,Col=\d+ *$/;
    function drawPin(bytes) {
        // The status line, a character a column (a cluster as U+FFFD).
        let line = "";
        for (let at = STATUS_ROW * ROW_BYTES; at < (STATUS_ROW + 1) * ROW_BYTES; at += CELL_BYTES)
            line += bytes[at + LENGTH] || !bytes[at + WIDTH] ? "\uFFFD" : GLYPHS[bytes[at]];
        const figure = FIGURE.exec(line);
        pin.hidden = !figure;
        if (!figure) return;
        const before =
            bytes[STATUS_ROW * ROW_BYTES + Math.max(0, figure.index - 1) * CELL_BYTES + ATTRIBUTE];
        pin.className = classOf(before);
        pin.replaceChildren(...spansOf(STATUS_ROW, bytes, figure.index));
        placePin();
    }
    // The copy shows while the status line's own end is out of the view.
    function placePin() {
        const frame = $("frame");
        pin.classList.toggle("away", frame.scrollLeft + frame.clientWidth < frame.scrollWidth - 1);
    }
    $("frame").addEventListener("scroll", placePin, {passive: true});
    let cursor = [0, 0];

    let program = null;  // the module's exports
    let memory = null;
    const queue = [];
    let rewinding = false;
    let unwindStack = 0;
    let output = null;  // the write-out being received: {name, printer, parts}

    // Draws the rows that changed since the last drawing, and the cursor.
    function draw() {
        const bytes = new Uint8Array(memory.buffer, program.webCells(), ROWS * ROW_BYTES);
        for (let row = 0; row < ROWS; ++row) {
            let changed = false;
            for (let at = row * ROW_BYTES; at < (row + 1) * ROW_BYTES; ++at) {
                if (drawn[at] !== bytes[at]) changed = true;
                drawn[at] = bytes[at];
            }
            if (!changed) continue;
            rows[row].replaceChildren(...spansOf(row, bytes));
            fitClusters(rows[row]);
            if (row === STATUS_ROW) drawPin(bytes);
        }
        const position = program.webCursor();
        cursor = [position >> 8, position & 0xFF];
        cursorElement.hidden = cursor[0] >= ROWS || cursor[1] >= COLUMNS;
        cursorElement.style.left = cursor[1] + "ch";
        cursorElement.style.top = `calc(var(--row) * ${cursor[0]})`;
        cursorElement.dataset.at = cursor.join(" ");
    }

    // While a prompt waits for its text the cursor stands elsewhere than at
    // the end of the status line, where every command key is awaited.
    const inPrompt = () =>
        state === "waiting" && !(cursor[0] === STATUS_ROW && cursor[1] === COLUMNS - 1);

    // Runs the program until it waits for the next key or ends.
    function run() {
        state = "running";
        try {
            program.webRun();
        } catch (error) {
            fail("The viewer stopped: " + error.message);
            return;
        }
        if (state === "running") {
            if (program.asyncify_get_state() === 1) {
                program.asyncify_stop_unwind();
                state = "waiting";
            } else {
                state = "ended";
            }
        }
        draw();
        afterKey();
    }

    // Hands keys to the program; it runs at once if it is waiting for one.
    function send(...keys) {
        if (state === "ended" || state === "failed") return;
        for (const [scan, character] of keys) queue.push(scan << 8 | character);
        if (state !== "waiting" || queue.length === 0) return;
        rewinding = true;
        program.asyncify_start_rewind(unwindStack);
        run();
    }

    const imports = {
        env: {
            webReadKey() {
                if (rewinding) {
                    rewinding = false;
                    program.asyncify_stop_rewind();
                    return queue.shift();
                }
                if (queue.length > 0) return queue.shift();
                unwindStack = program.webUnwindStack();
                program.asyncify_start_unwind(unwindStack);
                return 0;
            },
            webEnded() {
                state = "ended";
            },
            webOutputBegin(name, length, printer) {
                const bytes = new Uint8Array(memory.buffer, name, length);
                output = {
                    name: Array.from(bytes, (byte) => GLYPHS[byte]).join(""),
                    printer,
                    parts: []
                };
                return printer && typeof window.print !== "function" ? 0 : 1;
            },
            webOutputWrite(bytes, length) {
                output.parts.push(new Uint8Array(memory.buffer, bytes, length).slice());
                return 1;
            },
            webOutputEnd() {
                const {name, printer, parts} = output;
                output = null;
                if (printer) {
                    // The text as a printer shows it: its lines, in UTF-8 as
                    // written, a control byte as its glyph.
                    const all = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
                    parts.reduce((at, part) => (all.set(part, at), at + part.length), 0);
                    let printed = "";
                    let start = 0;
                    for (let at = 0; at <= all.length; ++at) {
                        const byte = at < all.length ? all[at] : 0x0A;
                        if (byte >= 0x20 && byte !== 0x7F) continue;
                        printed += utf8.decode(all.subarray(start, at));
                        start = at + 1;
                        if (at < all.length)
                            printed += byte === 0x0D ? "" :
                                byte === 0x0A        ? "\n" :
                                byte === 0x09        ? "\t" :
                                                       GLYPHS[byte];
                    }
                    $("print").textContent = printed;
                    setTimeout(() => window.print(), 0);
                    return 1;
                }
                const link = document.createElement("a");
                link.href =
                    URL.createObjectURL(new Blob(parts, {type: "application/octet-stream"}));
                link.download = name;
                document.body.appendChild(link);
                link.click();
                link.remove();
                setTimeout(() => URL.revokeObjectURL(link.href), 60000);
                return 1;
            },
        }
    };

    // The document image from the text the page holds: each line's bytes
    // (hidden elements give theirs in hex) and CR LF, then the end line; the
    // header (docs/image.md: "SDIM", format version 3, the text's length and
    // the line count) and the table of line starts around them, each a
    // 32-bit word, low byte first, and the mark again to close it.
    function documentImage() {
        let text = new Uint8Array(4096), length = 0;
        const starts = [0];
        const put = (byte) => {
            if (length === text.length) {
                const larger = new Uint8Array(2 * text.length);
                larger.set(text);
                text = larger;
            }
            text[length++] = byte;
        };
        // The text is UTF-8 as written; a control byte's glyph is marked
        // (<b>, or hidden in <i>) and reads back as the byte.
        const utf8 = new TextEncoder();
        for (const node of $("text").childNodes) {
            const marked = node.nodeType === Node.ELEMENT_NODE;
            for (const glyph of node.textContent) {
                if (glyph === "\uFFFD" && marked) {
                    put(0);
                } else if (glyph === "\n") {
                    put(0x0D);
                    put(0x0A);
                    starts.push(length);
                } else if (glyph.codePointAt(0) < 0x80) {
                    put(glyph.codePointAt(0));
                } else if (marked && BYTE_OF.has(glyph) && BYTE_OF.get(glyph) < 0x80) {
                    put(BYTE_OF.get(glyph));
                } else {
                    for (const byte of utf8.encode(glyph)) put(byte);
                }
            }
        }
        for (const byte of [0x45, 0x4E, 0x44]) put(byte);  // "END"
        const HEADER = 16;
        const image = new Uint8Array(HEADER + length + 4 * starts.length + 4);
        const words = new DataView(image.buffer);
        image.set([0x53, 0x44, 0x49, 0x4D]);  // "SDIM"
        words.setUint32(4, 3, true);
        words.setUint32(8, length, true);
        words.setUint32(12, starts.length, true);
        image.set(text.subarray(0, length), HEADER);
        starts.forEach((start, i) => words.setUint32(HEADER + length + 4 * i, start, true));
        image.set([0x53, 0x44, 0x49, 0x4D], image.length - 4);  // "SDIM" again
        return image;
    }

    // The viewer stopped after it started: the screen stays, with why.
    function fail(message) {
        state = "failed";
        $("message").textContent = message;
        for (const button of $("keys").querySelectorAll("button")) button.disabled = true;
    }

    // What a browser lacks that the viewer needs, or null.
    function missingFeature() {
        if (typeof WebAssembly !== "object") return "WebAssembly";
        if (typeof DecompressionStream !== "function") return "DecompressionStream";
        return null;
    }

    // The viewer's program, inflated; a Damage when its bytes are not whole.
    async function moduleBytes() {
        try {
            const compressed = Uint8Array.from(atob(data.module), (c) => c.charCodeAt(0));
            const inflated =
                new Blob([compressed]).stream().pipeThrough(new DecompressionStream("deflate"));
            return await new Response(inflated).arrayBuffer();
        } catch {
            throw new Damage("its viewer's program is damaged");
        }
    }

    // The header line: 80 bytes in hex; a Damage when it is anything else.
    function headerBytes() {
        if (typeof data.header !== "string" || !/^[0-9A-F]{160}$/.test(data.header))
            throw new Damage("its header line is damaged");
        return hexBytes(data.header);
    }

    // Starts the viewer; the page shows its screen, in place of the text,
    // only once the viewer has drawn it.
    async function start() {
        const missing = missingFeature();
        if (missing) {
            fallBack(`This browser cannot run the viewer of this document (it lacks ${missing}).` +
                FALLBACK_TEXT);
            return;
        }
        try {
            const header = headerBytes();
            let instance;
            try {
                ({instance} = await WebAssembly.instantiate(await moduleBytes(), imports));
            } catch (error) {
                throw error instanceof Damage ? error :
                                                new Damage("its viewer's program is damaged");
            }
            program = instance.exports;
            memory = program.memory;
            const image = documentImage();
            // The program grows its memory to the image's size.
            const room = program.webImageRoom(image.length);
            if (!room) throw new Damage("its document is too large");
            new Uint8Array(memory.buffer, program.webSlot(), COLUMNS).set(header);
            new Uint8Array(memory.buffer, room, image.length).set(image);
            const problem = program.webLoad(image.length);
            if (problem) {
                const bytes = new Uint8Array(memory.buffer, problem);
                throw new Damage(String.fromCharCode(...bytes.slice(0, bytes.indexOf(0))));
            }
        } catch (error) {
            fallBackDamaged(
                error instanceof Damage ? error : new Damage("its viewer's program is damaged"));
            return;
        }
        buildKeyBar();
        run();
        if (state === "failed") {
            fallBack($("message").textContent + "." + FALLBACK_TEXT);
            return;
        }
        $("viewer").hidden = false;
        document.documentElement.classList.add("viewing");
        fit();
    }

    // What the page shows after a key: the note after Esc, the device's
    // keyboard while a prompt waits for text on a touch screen.
    function afterKey() {
        if (state === "ended") {
            $("message").textContent =
                "The viewer has ended; the document stays on the screen. Close this tab to leave it (Ctrl+W, \u2318W on a Mac).";
            for (const button of $("keys").querySelectorAll("button")) button.disabled = true;
            typing.blur();
            return;
        }
        if (inPrompt() && touched)
            typing.focus({preventScroll: true});
        else if (document.activeElement === typing)
            typing.blur();
    }

    // The keyboard.
    document.addEventListener("keydown", (event) => {
        if (event.isComposing || event.key === "Unidentified" || event.key === "Process") return;
        const key = pcKey(event);
        if (!key) return;
        event.preventDefault();
        send(key);
    });
    // Text from a device's own keyboard (and what it cannot send as keys).
    // The field keeps one blank so that Backspace has something to delete.
    const typing = $("typing");
    const resetTyping = () => {
        typing.value = " ";
    };
    resetTyping();
    typing.addEventListener("input", (event) => {
        if (event.inputType === "deleteContentBackward")
            send(KEY.Backspace);
        else if (event.inputType === "insertLineBreak")
            send(KEY.Enter);
        else if (event.data) {
            const characters = Array.from(event.data, characterOf).filter((character) => character);
            send(...characters.map((character) => [scanOfCharacter(character), character]));
        }
        resetTyping();
    });

    // The on-screen keys: the document's labels, the moves and the commands.
    // Folded, the bar opens from Keys over the screen and closes again
    // after the key it sends, so that the reader sees what the key did.
    function buildKeyBar() {
        const bar = $("keys"), more = $("more");
        const setOpen = (open) => {
            bar.classList.toggle("open", open);
            more.setAttribute("aria-expanded", String(open));
        };
        const add = (label, key, title) => {
            const button = document.createElement("button");
            button.type = "button";
            button.tabIndex = -1;
            button.textContent = label;
            if (title) button.title = title;
            button.addEventListener("mousedown", (event) => event.preventDefault());
            button.addEventListener("click", () => {
                send(key);
                setOpen(false);
            });
            bar.appendChild(button);
        };
        for (const [name, caption] of data.labels)
            add(caption ? `${name} ${caption}` : name, [functionKey(Number(name.slice(1))), 0], name);
        for (const [name, key] of KEYS.commands) add(name, key);
        more.addEventListener("mousedown", (event) => event.preventDefault());
        more.addEventListener("click", () => setOpen(!bar.classList.contains("open")));
    }

    // The wheel, as in the terminal: each notch scrolls 3 lines, whatever
    // the size of the window, and a sideways notch shifts once (or pans the
    // screen where it pans). A notch is one click of the wheel from one of
    // its detents to the next. Browsers report its distance in units of
    // their own: Chromium 120 pixels on Linux and 100 on Windows, WebKitGTK
    // 68 pixels, Firefox 3 or 6 lines, each scaled by the zoom. All of them
    // also give the legacy wheelDelta, which is 120 a notch (Chromium's
    // divided by the devicePixelRatio): that is what counts the notches.
    // A touchpad sends many small deltas instead; they add up to notches,
    // and the part of a notch left over waits for the next event. An event
    // whose wheelDelta is missing or disagrees with its delta counts a
    // notch as 3 lines or 100 pixels; one in pages sends a PgDn or PgUp a page.
    const LINES_PER_NOTCH = 3, WHEEL_DELTA_PER_NOTCH = 120, PIXELS_PER_NOTCH = 100;
    const DELTA_PIXELS = 0, DELTA_LINES = 1, DELTA_PAGES = 2;
    const isWhole = (value) =>
        Math.round(value) !== 0 && Math.abs(value - Math.round(value)) < 0.01;
    function notchesOf(delta, wheelDelta, mode) {
        if (mode === DELTA_PAGES) return delta;
        if (Number.isFinite(wheelDelta) && Math.sign(wheelDelta) === -Math.sign(delta)) {
            const notches = -wheelDelta / WHEEL_DELTA_PER_NOTCH;
            const undivided = notches * window.devicePixelRatio;
            return isWhole(notches) || !isWhole(undivided) ? notches : Math.round(undivided);
        }
        return delta / (mode === DELTA_LINES ? LINES_PER_NOTCH : PIXELS_PER_NOTCH);
    }
    // The whole notches of an axis so far ("x" or "y"), the rest kept; a
    // turn the other way starts afresh.
    const notchesLeft = {x: 0, y: 0};
    function wholeNotches(axis, notches) {
        if (Math.sign(notches) !== Math.sign(notchesLeft[axis])) notchesLeft[axis] = 0;
        notchesLeft[axis] += notches;
        // Against rounding: twelve twelfths make a whole notch.
        const whole = Math.trunc(notchesLeft[axis] + Math.sign(notchesLeft[axis]) * 1e-9);
        notchesLeft[axis] -= whole;
        return whole;
    }
    let touched = false;
    const cellSize = () => {
        const box = screenElement.getBoundingClientRect();
        return {width: box.width / COLUMNS, height: box.height / ROWS};
    };
    const repeat = (key, count) => Array.from({length: count}, () => key);
    screenElement.addEventListener("wheel", (event) => {
        event.preventDefault();
        const {deltaMode, deltaX, deltaY} = event;
        const keys = [];
        if (deltaY) {
            const down = wholeNotches("y", notchesOf(deltaY, event.wheelDeltaY, deltaMode));
            if (deltaMode === DELTA_PAGES)
                keys.push(...repeat(down > 0 ? KEY.PgDn : KEY.PgUp, Math.abs(down)));
            else
                keys.push(...repeat(down > 0 ? KEY.Down : KEY.Up, Math.abs(down) * LINES_PER_NOTCH));
        }
        if (deltaX && panning()) {
            const frame = $("frame");
            const unit = deltaMode === DELTA_LINES ? cellSize().width :
                deltaMode === DELTA_PAGES           ? frame.clientWidth :
                                                      1;
            frame.scrollLeft += deltaX * unit;
        } else if (deltaX) {
            const right = wholeNotches("x", notchesOf(deltaX, event.wheelDeltaX, deltaMode));
            keys.push(...repeat(right > 0 ? KEY.Right : KEY.Left, Math.abs(right)));
        }
        send(...keys);
    }, {passive: false});
    // A swipe is judged when the finger lifts: across by 4 columns or more a
    // sideways shift for every 20 columns begun; up or down by whole rows a
    // line each, or a page for a long swipe (12 rows) or a flick (fast).
    const LONG_SWIPE_ROWS = 12, FLICK_SPEED = 0.8;  // pixels per millisecond
    let swipe = null;
    screenElement.addEventListener("touchstart", (event) => {
        touched = true;
        // Two fingers zoom, as the browser does it; they make no swipe.
        swipe = null;
        if (event.touches.length !== 1) return;
        const touch = event.touches[0];
        swipe = {x: touch.clientX, y: touch.clientY, time: event.timeStamp};
    }, {passive: true});
    // A screen that pans leaves sideways moves to the browser.
    screenElement.addEventListener("touchmove", (event) => {
        if (event.touches.length === 1 && !panning()) event.preventDefault();
    }, {passive: false});
    screenElement.addEventListener("touchend", (event) => {
        if (!swipe || event.changedTouches.length !== 1) return;
        const touch = event.changedTouches[0];
        const dx = touch.clientX - swipe.x, dy = touch.clientY - swipe.y;
        const time = Math.max(1, event.timeStamp - swipe.time);
        swipe = null;
        const {width, height} = cellSize();
        if (Math.abs(dx) > Math.abs(dy)) {
            if (Math.abs(dx) >= 4 * width && !panning())
                send(...repeat(
                    dx < 0 ? KEY.Right : KEY.Left, Math.ceil(Math.abs(dx) / (20 * width))));
        } else {
            const rows = Math.trunc(Math.abs(dy) / height);
            const page =
                rows >= LONG_SWIPE_ROWS || (rows >= 2 && Math.abs(dy) / time >= FLICK_SPEED);
            if (page)
                send(dy < 0 ? KEY.PgDn : KEY.PgUp);
            else
                send(...repeat(dy < 0 ? KEY.Down : KEY.Up, rows));
        }
        if (inPrompt()) typing.focus({preventScroll: true});
    });
    document.addEventListener("pointerdown", (event) => {
        if (event.pointerType === "touch") touched = true;
    });

    // Sizes the screen from its own layout once it is drawn, since engines
    // round the glyphs' widths at the size they draw them: the largest font
    // at which its 80 x 25 cells fit the room the message and the key bar
    // leave. Where that is below the legible size the key bar folds behind
    // a button and overlays the screen; where it still is (a phone held
    // upright) the screen keeps the legible size and pans sideways.
    // Each row is a whole number of pixels high (of device pixels too, at
    // any whole ratio), and no higher than the glyphs, so that box drawing
    // joins from row to row.
    function setSize(size) {
        screenElement.style.fontSize = size + "px";
        screenElement.style.setProperty("--row", Math.floor(size * 1.16) + "px");
        const box = screenElement.getBoundingClientRect();
        return {width: box.width, height: box.height};
    }
    function largestSize(width, height) {
        let size = 16;
        for (let i = 0; i < 3; ++i) {
            const box = setSize(size);
            size *= Math.min(width / box.width, height / box.height);
        }
        for (let box = setSize(size); (box.width > width || box.height > height) && size > 4;)
            box = setSize(size -= 0.125);
        return size;
    }
    function fit() {
        const viewer = $("viewer");
        const root = document.documentElement;
        const width = root.clientWidth;
        const height = Math.min(
            root.clientHeight, window.visualViewport ? window.visualViewport.height : Infinity);
        viewer.style.height = height + "px";
        viewer.classList.remove("folded", "panning");
        const room = () => height - $("keys").offsetHeight - $("message").offsetHeight - 8;
        let size = largestSize(width, room());
        if (size < LEGIBLE_SIZE) {
            viewer.classList.add("folded");
            size = largestSize(width, height);
        }
        if (size < LEGIBLE_SIZE) {
            viewer.classList.remove("folded");
            viewer.classList.add("panning");
            const upright = largestSize(Infinity, room());
            if (upright < LEGIBLE_SIZE) viewer.classList.add("folded");
            setSize(LEGIBLE_SIZE);
        }
        // The rows start on a whole pixel wherever centring put the screen.
        const frame = $("frame");
        frame.style.top = "0";
        const top = screenElement.getBoundingClientRect().top;
        frame.style.top = Math.round(top) - top + "px";
        for (const row of rows) fitClusters(row);
        placePin();
    }
    const panning = () => $("viewer").classList.contains("panning");
    window.addEventListener("resize", fit);
    if (window.visualViewport) window.visualViewport.addEventListener("resize", fit);

    window.selfdoc = {
        ready,
        get state() {
            return state;
        },
        // The screen as drawn: the glyphs and attributes of the cells, the cursor.
        screen() {
            const text = [], attr = [];
            for (const row of rows) {
                text.push(row.textContent);
                attr.push(Array
                              .from(
                                  row.children,
                                  (span) => attributeOf(span)
                                                .toString(16)
                                                .toUpperCase()
                                                .padStart(2, "0")
                                                .repeat(cellsOf(span)))
                              .join(""));
            }
            return {text, attr, cursor: cursorElement.dataset.at.split(" ").map(Number)};
        },
        cellSize,
    };
    // Whatever else stops it, the page keeps to its text.
    start()
        .catch((error) =>
            fallBack(`The viewer could not start (${error.message}).${FALLBACK_TEXT}`))
        .finally(readyResolve);
})();
