// Browser tests of web documents (selfdoc build --target web) in Debian's
// chromium, driven by playwright-core. Each case builds a page and compares
// what it draws with `selfdoc replay` of the same document and keys.
//
//   node web_test.mjs --selfdoc PATH --fixtures DIR CASE
//
// CASE is keys.NAME (a row of KEY_CASES) or one of the names in CASES. The
// environment's SELFDOC_NODE_MODULES names the folder of the npm packages
// (the build's, as ctest sets it).
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import {fileURLToPath, pathToFileURL} from "node:url";
import {nodeModules} from "./engines.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const caseName = process.argv[process.argv.length - 1];
let playwright;
try {
    playwright = await import(path.join(nodeModules(), "playwright-core/index.mjs"));
} catch {
    console.error(`playwright-core is not installed in ${process.env.SELFDOC_NODE_MODULES}: build the tests`);
    process.exit(1);
}

function option(name) {
    const i = process.argv.indexOf(name);
    if (i < 0 || i + 1 >= process.argv.length) throw new Error(`missing ${name}`);
    return process.argv[i + 1];
}
const SELFDOC = path.resolve(option("--selfdoc"));
const FIXTURES = path.resolve(option("--fixtures"));
const MANUAL = path.resolve(FIXTURES, "../../docs/manual.txt");
const WEB_FIXTURES = path.join(here, "fixtures");
const work = fs.mkdtempSync(path.join(os.tmpdir(), "selfdoc-web-"));
process.on("exit", () => fs.rmSync(work, {recursive: true, force: true}));

// A document with every byte but CR and LF, in code page 437: every glyph,
// NUL included, on screen, and every byte through the write-out.
function allBytesDocument() {
    const file = path.join(work, "all_bytes.txt");
    const lines = [];
    for (let start = 0; start < 256; start += 32) {
        const bytes = [];
        for (let b = start; b < start + 32; ++b)
            if (b !== 0x0D && b !== 0x0A && b !== 0x7E) bytes.push(b);
        lines.push(Buffer.from(bytes));
    }
    lines.push(Buffer.from("~~ a tilde, ~#1 a mark, ~4E~8Fblinking~07 and ~ZZ a lone tilde"));
    fs.writeFileSync(file, Buffer.concat(lines.flatMap((line) => [line, Buffer.from("\n")])));
    return file;
}

// A document far larger than the stubs' 66 KiB slot (about 2 MB in 30,000
// lines, the ten label marks spread through it), which the program takes
// into memory it grows for it; its rows have five digits.
function largeDocument() {
    const file = path.join(work, "large.txt");
    const lines = [];
    for (let i = 1; i <= 30000; ++i) {
        const mark = i % 3000 === 1500 ? `~#${(i / 3000 + 0.5) % 10}` : "";
        lines.push(`${mark}~0${i % 7 + 1}Line ${i}: ` + "lorem ipsum dolor sit amet ".repeat(2));
    }
    fs.writeFileSync(file, lines.join("\n") + "\n");
    return file;
}

// Documents by name: [path, extra options for build and replay].
const DOCUMENTS = {
    manual: [MANUAL, ["--banner", "selfdoc · the manual"]],
    long: [path.join(FIXTURES, "long.txt"), []],
    wide: [path.join(FIXTURES, "wide.txt"), []],
    markup: [path.join(WEB_FIXTURES, "markup.txt"), ["--banner", "<Markup> & \"quotes\""]],
    all_bytes: [null, ["--encoding", "cp437"]],
    large: [null, []],
};
function documentPath(name) {
    const [file] = DOCUMENTS[name];
    return file || (name === "large" ? largeDocument() : allBytesDocument());
}

// Key scripts in the syntax of `selfdoc replay --keys`; a quoted text is
// typed and compared character by character.
const KEY_CASES = {
    moves: ["manual", "PgDn PgDn Down Down Down Up Right Right Left End Up Home PgUp PgDn Left"],
    function_keys: ["manual", "F1 F2 F3 F10 F5 F1 F4 F9 Home F2"],
    find_continue: ["long", "F \"section\" Enter C C C F Enter C"],
    field_editing: [
        "long",
        "F \"secx\" Backspace \"tion\" Left Left Del Ins \"ab\" Ins \"c\" Right Right Enter " +
            "F Home \"three\" End \"getting\" Enter C"
    ],
    find_escape: ["manual", "F \"viewer\" Esc F Enter C"],
    goto_line: [
        "long",
        "N \"120\" Enter N \"9999\" Enter N \"abc\" Enter N \"0\" Enter N \"33\" Esc N Enter"
    ],
    sideways: ["wide", "Right Right Right Right Right Left F1 F2 End Right Home"],
    write_out_prompt: ["manual", "T \"notes\" Esc T Backspace \"x\" Esc PgDn T Enter Down"],
    quit: ["manual", "PgDn Down Esc Down PgUp F1"],
    markup: ["markup", "Down F1 F2 F3 Right End Home"],
    all_bytes: ["all_bytes", "Right Right Down F1 End"],
    large: ["large", "End F1 F10 F5 N \"25000\" Enter PgDn Home F \"Line 29999:\" Enter"],
    keypad_and_others: [
        "long",
        "KP3 KP2 Numpad3=PgDn Numpad8=Up Numpad2=Down KP8 Tab Space x " +
            "Ctrl+F KP9 KP1 Shift+F1 F11 Alt+X NumpadDecimal=Del Enter"
    ],
};

// One key of a script: the replay token and what Playwright presses.
const PRESS = {
    up: "ArrowUp",
    down: "ArrowDown",
    left: "ArrowLeft",
    right: "ArrowRight",
    pgup: "PageUp",
    pgdn: "PageDown",
    home: "Home",
    end: "End",
    ins: "Insert",
    del: "Delete",
    esc: "Escape",
    enter: "Enter",
    backspace: "Backspace",
    tab: "Tab",
    space: "Space",
    "ctrl+f": "Control+KeyF",
    "shift+f1": "Shift+F1",
    "alt+x": "Alt+KeyX",
    f11: "F11",
};
function parseScript(script) {
    const keys = [];
    for (const token of script.match(/"[^"]*"|\S+/g) || []) {
        if (token.startsWith("\"")) {
            for (const c of token.slice(1, -1))
                keys.push({replay: c === " " ? "Space" : c, press: c === " " ? "Space" : c});
            continue;
        }
        // PRESS=REPLAY: a key Playwright presses and what replay gets for it.
        if (/^\w+=\w+$/.test(token)) {
            const [press, replayed] = token.split("=");
            keys.push({replay: replayed, press});
            continue;
        }
        const lower = token.toLowerCase();
        // Keypad digits with Num Lock on, which Playwright's keys lack.
        if (/^kp\d$/.test(lower)) {
            keys.push({replay: token, keypad: token[2]});
            continue;
        }
        const press = PRESS[lower] ||
            (/^f([1-9]|10)$/.test(lower) ? token.toUpperCase() :
                 token.length === 1      ? token :
                                           null);
        if (!press) throw new Error(`no key for ${token}`);
        keys.push({replay: token, press});
    }
    return keys;
}

function run(args, options = {}) {
    return execFileSync(SELFDOC, args, {encoding: "utf8", ...options});
}

function buildPage(name, file = documentPath(name)) {
    const page = path.join(work, `${name}.html`);
    run(["build", file, "-o", page, "--target", "web", ...DOCUMENTS[name][1]]);
    return page;
}

// The screen `selfdoc replay` shows after `keys`, in the page's forms.
function replay(name, file, keys, cwd = work) {
    const common = [file, "--keys", keys.map((key) => key.replay).join(" "), ...DOCUMENTS[name][1]];
    const text = run(["replay", ...common, "--screen", "text"], {cwd}).split("\n").slice(0, 25);
    const out = run(["replay", ...common, "--screen", "attr", "--cursor"], {cwd}).split("\n");
    const [, row, column] = out[25].split(" ");
    return {text, attr: out.slice(0, 25), cursor: [Number(row), Number(column)]};
}

function assertSameScreen(page, expected, what) {
    for (let row = 0; row < 25; ++row) {
        assert.equal(page.text[row], expected.text[row], `${what}: glyphs of row ${row}`);
        assert.equal(page.attr[row], expected.attr[row], `${what}: attributes of row ${row}`);
    }
    assert.deepEqual(page.cursor, expected.cursor, `${what}: cursor`);
}

const chromiumPath =
    execFileSync("sh", ["-c", "command -v chromium || true"], {encoding: "utf8"}).trim();
if (!chromiumPath) {
    console.error("Debian's chromium is not installed: run scripts/install-deps");
    process.exit(1);
}
async function withBrowser(body) {
    const browser = await playwright.chromium.launch({executablePath: chromiumPath});
    try {
        return await body(browser);
    } finally {
        await browser.close();
    }
}

// Opens a page and waits for its first screen; page errors fail the test.
async function open(context, url) {
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(url);
    await page.evaluate(() => window.selfdoc.ready);
    assert.deepEqual(errors, [], "errors on the page");
    assert.equal(
        await page.evaluate(() => window.selfdoc.state), "waiting", "the viewer waits for a key");
    return page;
}
const screenOf = (page) => page.evaluate(() => window.selfdoc.screen());

// Where each cell's glyph lies: for every row, the middle of each of its 80
// glyphs as the browser laid them out, in cells from the screen's left.
function glyphColumnsInPage() {
    const screen = document.getElementById("screen");
    const {width} = window.selfdoc.cellSize();
    const left = screen.getBoundingClientRect().left;
    const range = document.createRange();
    return Array.from(screen.querySelectorAll(":scope > div:not(#cursor)"), (row) => {
        const columns = [];
        const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            for (let at = 0; at < node.length;) {
                const end = at + (node.data.codePointAt(at) > 0xFFFF ? 2 : 1);
                range.setStart(node, at);
                range.setEnd(node, end);
                const box = range.getBoundingClientRect();
                columns.push((box.left + box.width / 2 - left) / width - 0.5);
                at = end;
            }
        }
        return columns;
    });
}

// Every glyph stands at its own column (within a tenth of a cell), in the
// page's font and in Noto Mono, which lacks most glyphs of the control bytes
// and box drawing: a glyph drawn in a fallback font of another width must
// not shift those after it (in Noto Mono box drawing may, within its run).
async function assertGlyphsInColumns(page, what) {
    await assertGlyphsInColumnsIn(page, what, "");
    await assertGlyphsInColumnsIn(page, `${what}, in Noto Mono`, "Noto Mono");
}
async function assertGlyphsInColumnsIn(page, what, font) {
    const rows = await page.evaluate((font) => {
        document.getElementById("screen").style.fontFamily = font;
        return window.selfdoc.cellSize();
    }, font).then(() => page.evaluate(glyphColumnsInPage));
    const glyphs = (await screenOf(page)).text.map((text) => Array.from(text));
    rows.forEach((columns, row) => {
        assert.equal(columns.length, 80, `${what}: row ${row} has 80 glyphs`);
        columns.forEach((column, i) => {
            // Box drawing keeps to its run, whose end is checked here.
            if (font && /[\u2500-\u259F]/.test(glyphs[row][i])) return;
            assert.ok(
                Math.abs(column - i) < 0.1,
                `${what}: the glyph of row ${row}, column ${i} stands at column ${column.toFixed(2)}`);
        });
    });
}

async function press(page, key) {
    if (!key.keypad) return page.keyboard.press(key.press);
    const cdp = await page.context().newCDPSession(page);
    const event = {
        key: key.keypad,
        code: `Numpad${key.keypad}`,
        location: 3,
        windowsVirtualKeyCode: 0x60 + Number(key.keypad)
    };
    await cdp.send("Input.dispatchKeyEvent", {type: "keyDown", text: key.keypad, ...event});
    await cdp.send("Input.dispatchKeyEvent", {type: "keyUp", ...event});
    await cdp.detach();
}

async function keyCase(name) {
    const [documentName, script] = KEY_CASES[name];
    const file = documentPath(documentName);
    const url = pathToFileURL(buildPage(documentName, file)).href;
    const keys = parseScript(script);
    const replayFolder = fs.mkdtempSync(path.join(work, "replay-"));
    await withBrowser(async (browser) => {
        const context = await browser.newContext({acceptDownloads: true});
        const page = await open(context, url);
        assertSameScreen(
            await screenOf(page), replay(documentName, file, [], replayFolder), "first screen");
        await assertGlyphsInColumns(page, "first screen");
        for (let i = 0; i < keys.length; ++i) {
            await press(page, keys[i]);
            const shown = keys.slice(0, i + 1).map((key) => key.replay).join(" ");
            assertSameScreen(
                await screenOf(page),
                replay(documentName, file, keys.slice(0, i + 1), replayFolder), `after ${shown}`);
            await assertGlyphsInColumns(page, `after ${shown}`);
        }
    });
}

// The write-out's download holds the bytes the host's write-out writes;
// the keys after it download nothing; another T downloads again.
async function downloadCase(documentName) {
    const file = documentPath(documentName);
    const url = pathToFileURL(buildPage(documentName, file)).href;
    const hostFolder = fs.mkdtempSync(path.join(work, "host-"));
    replay(documentName, file, parseScript("T \"saved.txt\" Enter"), hostFolder);
    const expected = fs.readFileSync(path.join(hostFolder, "saved.txt"));
    await withBrowser(async (browser) => {
        const context = await browser.newContext({acceptDownloads: true});
        const page = await open(context, url);
        const downloads = [];
        page.on("download", (download) => downloads.push(download));
        const first = page.waitForEvent("download");
        await page.keyboard.press("t");
        await page.keyboard.type("saved.txt");
        await page.keyboard.press("Enter");
        const download = await first;
        assert.equal(download.suggestedFilename(), "saved.txt");
        assert.deepEqual(fs.readFileSync(await download.path()), expected, "the download's bytes");
        for (const key of ["ArrowDown", "PageDown", "Home", "F1"]) await page.keyboard.press(key);
        await page.waitForTimeout(500);
        assert.equal(downloads.length, 1, "keys after the write-out download nothing more");
        assertSameScreen(
            await screenOf(page),
            replay(
                documentName, file, parseScript("T \"saved.txt\" Enter Down PgDn Home F1"),
                hostFolder),
            "after the write-out");
        const second = page.waitForEvent("download");
        await page.keyboard.press("t");
        await page.keyboard.press("Enter");  // the field keeps the name
        const again = await second;
        assert.equal(again.suggestedFilename(), "saved.txt");
        assert.deepEqual(
            fs.readFileSync(await again.path()), expected, "the second download's bytes");
        assert.equal(downloads.length, 2);
        // A name with a folder part fails as the host's write-out does where
        // the folder is missing; one a browser would change gets a notice.
        // Neither downloads anything.
        for (const [name, sameAsHost] of [["a/b.txt", true], [".notes", false], ["notes ", false], ["x:y", false]]) {
            await page.keyboard.press("t");
            await page.keyboard.press("Home");
            for (let i = 0; i < 12; ++i) await page.keyboard.press("Delete");
            await page.keyboard.type(name);
            await page.keyboard.press("Enter");
            const status = (await screenOf(page)).text[24];
            assert.match(status, /^Write failed: /, `${name}: a failure notice`);
            if (sameAsHost) {
                const refused = fs.mkdtempSync(path.join(work, "refused-"));
                assert.equal(
                    status, replay(documentName, file, parseScript(`T "${name}" Enter`), refused).text[24],
                    `${name}: the host's notice`);
            } else {
                assert.match(status, /a browser would save it under another name/, name);
            }
            await page.keyboard.press("ArrowDown");
        }
        await page.waitForTimeout(300);
        assert.equal(downloads.length, 2, "no download for a refused name");
    });
}

// LPT1 and LPT2 open the print dialog with the text: its lines, each byte
// as its glyph; the source of a UTF-8 document without tabs reads the same.
async function printCase() {
    const file = path.join(WEB_FIXTURES, "markup.txt");
    const url = pathToFileURL(buildPage("markup", file)).href;
    const source = fs.readFileSync(file, "utf8");
    const expected = source.replace(/\n$/, "").split("\n").join("\n") + "\nEND";
    await withBrowser(async (browser) => {
        const context = await browser.newContext();
        await context.addInitScript(() => {
            window.printed = [];
            window.print = () => window.printed.push(document.getElementById("print").textContent);
        });
        const page = await open(context, url);
        for (const name of ["LPT1", "lpt2:"]) {
            await page.keyboard.press("t");
            await page.keyboard.press("Home");
            await page.keyboard.type(name);
            await page.keyboard.press("Enter");
        }
        await page.waitForFunction(() => window.printed.length === 2);
        const printed = await page.evaluate(() => window.printed);
        assert.equal(printed[0], expected, "the printed text");
        assert.equal(printed[1], expected, "the text printed on LPT2");
        await page.emulateMedia({media: "print"});
        assert.equal(
            await page.evaluate(() => getComputedStyle(document.getElementById("print")).display),
            "block");
        assert.equal(
            await page.evaluate(() => getComputedStyle(document.getElementById("viewer")).display),
            "none");
        // A write-out ends in a redraw, as one left with Esc does.
        assertSameScreen(
            await screenOf(page), replay("markup", file, parseScript("T Esc T Esc")),
            "after printing");
    });
}

// Opens from file:// in an offline context and asks for nothing: every
// request the page makes is counted and refused.
async function offlineCase() {
    const file = documentPath("manual");
    const url = pathToFileURL(buildPage("manual", file)).href;
    await withBrowser(async (browser) => {
        const context = await browser.newContext({offline: true});
        const requests = [];
        await context.route("**/*", (route) => {
            if (route.request().url() !== url) requests.push(route.request().url());
            return route.request().url() === url ? route.continue() : route.abort();
        });
        const page = await open(context, url);
        assert.deepEqual(requests, [], "requests beyond the page itself");
        await page.keyboard.press("F2");
        assertSameScreen(
            await screenOf(page), replay("manual", file, parseScript("F2")), "offline, after F2");
        assert.equal(await page.title(), "selfdoc · the manual");
    });
}

// Served by a web server on this machine's loopback, the page works alike.
async function httpCase() {
    const file = documentPath("long");
    const html = fs.readFileSync(buildPage("long", file));
    const server = http.createServer((request, response) => {
        response.writeHead(200, {"Content-Type": "text/html; charset=utf-8"});
        response.end(html);
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    try {
        await withBrowser(async (browser) => {
            const page = await open(
                await browser.newContext(), `http://127.0.0.1:${server.address().port}/long.html`);
            await page.keyboard.press("PageDown");
            assertSameScreen(
                await screenOf(page), replay("long", file, parseScript("PgDn")),
                "served, after PgDn");
        });
    } finally {
        server.close();
    }
}

// Without JavaScript the page shows the text as `selfdoc view` prints it to
// a pipe; with it the same text stays for screen readers, out of sight.
async function noScriptCase() {
    for (const name of ["manual", "markup", "all_bytes"]) {
        const file = documentPath(name);
        const url = pathToFileURL(buildPage(name, file)).href;
        const plain = run(["view", file, ...DOCUMENTS[name][1]]);
        // A NUL shows as a blank on screen and is left out of the page's text.
        const expected = name === "all_bytes" ? plain.replace(" ", "") : plain;
        await withBrowser(async (browser) => {
            const withoutScript =
                await (await browser.newContext({javaScriptEnabled: false})).newPage();
            await withoutScript.goto(url);
            assert.equal(
                await withoutScript.evaluate(() => document.getElementById("text").innerText),
                expected, `${name}: the text without JavaScript`);
            assert.ok(await withoutScript.isVisible("#text"), `${name}: the text is shown`);
            assert.ok(
                await withoutScript.isVisible("noscript p, .note"), `${name}: the note is shown`);
            const page = await open(await browser.newContext(), url);
            assert.equal(
                await page.evaluate(() => document.getElementById("text").innerText), expected,
                `${name}: the hidden copy`);
            const box = await page.evaluate(
                () => document.getElementById("text").getBoundingClientRect().toJSON());
            assert.ok(box.width <= 1 && box.height <= 1, `${name}: the copy is out of sight`);
            assert.equal(
                await page.evaluate(
                    () => document.getElementById("screen").getAttribute("aria-hidden")),
                "true");
        });
    }
}

// The browser's own F-keys and Ctrl+F are the viewer's while it has focus;
// Tab, F12 and the browser's other shortcuts stay the browser's.
async function browserKeysCase() {
    const url = pathToFileURL(buildPage("manual")).href;
    await withBrowser(async (browser) => {
        const page = await open(await browser.newContext(), url);
        await page.evaluate(() => {
            window.prevented = {};
            window.addEventListener("keydown", (event) => {
                window.prevented[(event.ctrlKey ? "Control+" : "") + event.code] =
                    event.defaultPrevented;
            });
        });
        const taken = ["F1", "F3", "F5", "F10", "Control+KeyF", "PageDown", "KeyT"];
        const left = ["Tab", "F12", "Control+KeyR", "Control+KeyW", "F11"];
        for (const key of [...taken, ...left]) {
            await page.keyboard.press(key);
            if (key === "KeyT") await page.keyboard.press("Escape");
        }
        const prevented = await page.evaluate(() => window.prevented);
        for (const key of taken) assert.equal(prevented[key], true, `${key} is the viewer's`);
        for (const key of left) assert.equal(prevented[key], false, `${key} stays the browser's`);
    });
}

// Esc leaves the document on the screen, says how to close the tab, and
// the page takes no more keys.
async function quitCase() {
    const file = documentPath("manual");
    const url = pathToFileURL(buildPage("manual", file)).href;
    await withBrowser(async (browser) => {
        const page = await open(await browser.newContext(), url);
        await page.keyboard.press("PageDown");
        await page.keyboard.press("Escape");
        assert.equal(await page.evaluate(() => window.selfdoc.state), "ended");
        assert.match(await page.textContent("#message"), /Close this tab/);
        await page.keyboard.press("PageDown");
        await page.click("#keys button:text-is('Home')", {force: true});
        assertSameScreen(
            await screenOf(page), replay("manual", file, parseScript("PgDn Esc")), "after Esc");
    });
}

// On a phone: swipes, flicks, the wheel and the key bar send the viewer's
// keys; a prompt raises the device's keyboard, whose text reaches the field.
async function touchCase() {
    const file = documentPath("long");
    const url = pathToFileURL(buildPage("long", file)).href;
    await withBrowser(async (browser) => {
        // A tablet's size, where the screen fits whole and swipes shift it
        // sideways (held upright a phone pans it: layoutCase).
        const context = await browser.newContext({
            viewport: {width: 1024, height: 768},
            hasTouch: true,
            isMobile: true,
            deviceScaleFactor: 2
        });
        const page = await open(context, url);
        const cdp = await context.newCDPSession(page);
        const box = await page.locator("#screen").boundingBox();
        const {width, height} = await page.evaluate(() => window.selfdoc.cellSize());
        const sent = [];
        // Input events may still be on their way: the screen is given a
        // moment to become the expected one before it is compared.
        const check = async (what, keys) => {
            sent.push(...parseScript(keys));
            const expected = replay("long", file, sent);
            try {
                await page.waitForFunction(
                    (text) => window.selfdoc.screen().text.join("\n") === text,
                    expected.text.join("\n"), {timeout: 2000});
            } catch {
                // compared below, which says where the screens differ
            }
            assertSameScreen(await screenOf(page), expected, what);
        };
        // A drag from (x, y) by (dx, dy) in `steps` moves `pause` ms apart.
        // A drag from (x, y) by (dx, dy) in `steps` moves `pause` ms apart:
        // the events carry those times, whatever the machine's load.
        let clock = Date.now() / 1000;
        const swipe = async (x, y, dx, dy, steps, pause) => {
            const event = (type, i) => {
                clock += i === 0 ? 1 : pause / 1000;
                const touchPoints = type === "touchEnd" ? [] : [{x: x + dx * i / steps, y: y + dy * i / steps}];
                return cdp.send("Input.dispatchTouchEvent", {type, touchPoints, timestamp: clock});
            };
            await event("touchStart", 0);
            for (let i = 1; i <= steps; ++i) await event("touchMove", i);
            await event("touchEnd", steps);
        };
        const middleX = box.x + box.width / 2, middleY = box.y + box.height / 2;
        await swipe(middleX, middleY + height * 2, 0, -height * 3.5, 10, 60);
        await check("a slow swipe up by 3 rows", "Down Down Down");
        await swipe(middleX, middleY - height * 2, 0, height * 2.5, 10, 60);
        await check("a slow swipe down by 2 rows", "Up Up");
        await swipe(middleX, middleY + height * 5, 0, -height * 10, 2, 10);
        await check("a flick up", "PgDn");
        await swipe(middleX, box.y + box.height - 2, 0, -height * 13, 20, 40);
        await check("a long swipe up", "PgDn");
        await swipe(middleX, middleY - height * 6, 0, height * 10, 2, 10);
        await check("a flick down", "PgUp");
        await swipe(middleX + width * 10, middleY, -width * 15, height, 8, 30);
        await check("a swipe to the left", "Right");
        await swipe(middleX - width * 20, middleY, width * 30, 0, 8, 30);
        await check("a long swipe to the right", "Left Left");
        // The shortest sideways swipe: 4 columns shift, a little less does
        // not. Touch points are single floats: the screen is made 400 px
        // wide for them, so that 4 columns are exactly 20 px.
        await page.evaluate(() => {
            document.getElementById("screen").style.width = "400px";
        });
        assert.equal((await page.evaluate(() => window.selfdoc.cellSize())).width, 5);
        await swipe(middleX + 10, middleY, -20, 0, 4, 30);
        await check("a swipe of 4 columns to the left", "Right");
        await swipe(middleX - 10, middleY, 19.5, 0, 4, 30);
        await check("a swipe of 3.9 columns to the right", "");
        await page.evaluate(() => {
            document.getElementById("screen").style.width = "";
        });
        await page.tap("#keys button:text-is('PgDn')");
        await check("the key bar's PgDn", "PgDn");
        await page.tap("#keys button[title='F2']");
        await check("the key bar's F2", "F2");
        await page.tap("#keys button:text-is('Find')");
        await check("the key bar's Find", "F");
        assert.equal(
            await page.evaluate(() => document.activeElement.id), "typing",
            "the prompt raises the keyboard");
        await page.keyboard.insertText("three");
        await check("text from the device's keyboard", "\"three\"");
        await page.keyboard.insertText("x");
        await page.evaluate(() => {
            const typing = document.getElementById("typing");
            typing.value = "";
            typing.dispatchEvent(new InputEvent("input", {inputType: "deleteContentBackward"}));
        });
        await check("typing and deleting a letter", "x Backspace");
        await page.keyboard.press("Enter");
        await check("Enter ends the prompt", "Enter");
        assert.notEqual(
            await page.evaluate(() => document.activeElement.id), "typing",
            "the keyboard goes away");
        await page.tap("#keys button:text-is('Go to line')");
        await page.keyboard.insertText("12");
        await page.tap("#keys button:text-is('Esc')");
        await check("go to line left with the bar's Esc", "N \"12\" Esc");
        await page.tap("#keys button:text-is('Home')");
        await check("the key bar's Home", "Home");
    });
}

// A notch of the wheel scrolls 3 lines at every window size, as in the
// terminal, whatever its pixels: Chromium's own wheel events (Playwright's
// each one notch, wheelDeltaY 120, divided by the devicePixelRatio as on a
// screen of twice the pixels). A sideways notch shifts once, and pans the
// screen instead where it pans (a phone held upright).
async function wheelCase() {
    const file = documentPath("long");
    const url = pathToFileURL(buildPage("long", file)).href;
    await withBrowser(async (browser) => {
        for (const [width, height, deviceScaleFactor] of [[1920, 1080, 1], [1024, 768, 1], [390, 844, 1], [390, 844, 2]]) {
            const size = `${width} x ${height} at ${deviceScaleFactor}x`;
            const context = await browser.newContext({viewport: {width, height}, deviceScaleFactor});
            const page = await open(context, url);
            const panning = await page.evaluate(() => document.getElementById("viewer").classList.contains("panning"));
            const box = await page.locator("#frame").boundingBox();
            await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
            const sent = [];
            const sideways = panning ? "" : "Right";
            for (const [dx, dy, keys] of [
                     [0, 120, "Down Down Down"], [0, 100, "Down Down Down"], [0, 53, "Down Down Down"],
                     [0, -120, "Up Up Up"], [0, 120, "Down Down Down"], [120, 0, sideways]]) {
                await page.mouse.wheel(dx, dy);
                sent.push(...parseScript(keys));
                const expected = replay("long", file, sent);
                await page
                    .waitForFunction(
                        (text) => window.selfdoc.screen().text.join("\n") === text,
                        expected.text.join("\n"), {timeout: 2000})
                    .catch(() => {});
                assertSameScreen(await screenOf(page), expected, `${size}: the wheel by (${dx}, ${dy}) px`);
            }
            if (panning)
                assert.ok(await page.evaluate(() => document.getElementById("frame").scrollLeft) > 0,
                    `${size}: a sideways notch pans the screen`);
            await context.close();
        }
    });
}

// Runs `check` on every case, then fails with every case that failed.
async function eachCase(cases, check) {
    const failures = [];
    for (const item of cases) {
        try {
            await check(item);
        } catch (error) {
            failures.push(error.message);
        }
    }
    if (failures.length > 0) throw new Error(failures.join("\n\n"));
}

// Damaged pages, each a function of the page's HTML that gives the damaged
// page, the sentence it must show and how much of the document's text it
// must show with it ("whole", "part" or null where the damage is in the
// text itself). A page cut short shows what its cut left of it: the text
// alone when the cut lands in it, the whole text when it lands in the
// viewer's data or its script.
const damagedSentence = (why) => new RegExp(
    `^This page is damaged: ${why}, so its viewer cannot start\\. Here is the document's text\\.$`);
const CUT_IN_TEXT =
    /^This page is damaged: it ends inside the document's text, so its viewer cannot start\. Here is the part of the text it holds\.$/;
const CUT_IN_DATA = damagedSentence("it ends before its viewer's script");
const CUT_IN_SCRIPT = damagedSentence("its viewer's script is cut short or damaged");
function cutAfter(html, length) {
    const bytes = Buffer.from(html);
    const end = (tag) => bytes.indexOf(tag) + Buffer.byteLength(tag);
    const landing = length < end("<script type=\"application/json\" id=\"data\">") ?
        {sentence: CUT_IN_TEXT, text: "part"} :
        length < bytes.lastIndexOf("<script>\n") + "<script>".length ?
        {sentence: CUT_IN_DATA, text: "whole"} :
        {sentence: CUT_IN_SCRIPT, text: "whole"};
    return {page: bytes.subarray(0, length), ...landing};
}
// The page with its data's JSON text for `key` given by `change` (of its value's JSON text).
const changeData = (html, key, change) => html.replace(
    new RegExp(`"${key}":("(?:[^"\\\\]|\\\\.)*"|\\{.*?\\}\\}|\\[.*?\\]\\])`),
    (all, value) => change(`"${key}":`, value));
const glyphsKept = (keep) => (html) => ({
    page: changeData(html, "glyphs", (name, value) => name + JSON.stringify(keep(Array.from(JSON.parse(value))).join(""))),
    sentence: damagedSentence("its glyph table is damaged"),
    text: "whole",
});
const DAMAGES = [
    ...[0.2, 0.4, 0.6, 0.8, 0.9, 0.99].map((fraction) => [
        `the page cut at ${fraction * 100} %`, (html) => cutAfter(html, Math.floor(Buffer.byteLength(html) * fraction))]),
    ["the page without its last 335 bytes", (html) => cutAfter(html, Buffer.byteLength(html) - 335)],
    ["the page cut between its script and its end tag",
     (html) => cutAfter(html, Buffer.from(html).lastIndexOf("</script>"))],
    ["one character removed from the data's JSON",
     (html) => ({page: html.replace("\",\"header\":", "\"\"header\":"), sentence: damagedSentence("its viewer's data is damaged"), text: "whole"})],
    ["one character removed from the program",
     (html) => ({page: html.replace(/("module":".{300})./, "$1"), sentence: damagedSentence("its viewer's program is damaged"), text: "whole"})],
    ["one glyph removed from the glyph table", glyphsKept((glyphs) => [...glyphs.slice(0, 100), ...glyphs.slice(101)])],
    ["a glyph table cut down to 128 glyphs", glyphsKept((glyphs) => glyphs.slice(0, 128))],
    ["no glyph table",
     (html) => ({page: changeData(html, "glyphs", () => "\"nothing\":0"), sentence: damagedSentence("its glyph table is damaged"), text: "whole"})],
    ["keys: null",
     (html) => ({page: changeData(html, "keys", () => "\"keys\":null"), sentence: damagedSentence("its key tables are damaged"), text: "whole"})],
    ["a key table without the command keys",
     (html) => ({page: html.replace("\"commands\":", "\"others\":"), sentence: damagedSentence("its key tables are damaged"), text: "whole"})],
    ["labels that are not pairs",
     (html) => ({page: changeData(html, "labels", () => "\"labels\":[1]"), sentence: damagedSentence("its key bar's labels are damaged"), text: "whole"})],
    ["no #text",
     (html) => ({page: html.replace("<pre id=\"text\">", "<pre>"),
                 sentence: /^This page is damaged: it has no element with the id "text", so its viewer cannot start\. Here is what it holds\.$/,
                 text: "whole"})],
    ["a damaged header",
     (html) => ({page: html.replace(/"header":"[0-9A-F]{4}/, "\"header\":\"ZZ"), sentence: damagedSentence("its header line is damaged"), text: "whole"})],
    ["a damaged program",
     (html) => ({page: html.replace(/"module":"(.{200})(.)/, (all, head, c) => `"module":"${head}${c === "A" ? "B" : "A"}`),
                 sentence: damagedSentence("its viewer's program is damaged"), text: "whole"})],
];
// A browser without what the viewer needs, or whose run of the viewer's
// program traps at once: the same, with the whole text.
const BROWSER_FAULTS = [
    ["a program that stops as it starts", () => {
        const instantiate = WebAssembly.instantiate;
        WebAssembly.instantiate = async (...args) => {
            const {instance} = await instantiate(...args);
            const webRun = () => {
                throw new Error("unreachable");
            };
            return {instance: {exports: {...instance.exports, webRun}}};
        };
    }, /^The viewer stopped: unreachable\. Here is the document's text\.$/],
    ["no DecompressionStream", () => { delete window.DecompressionStream; },
     /^This browser cannot run the viewer of this document \(it lacks DecompressionStream\)\. Here is the document's text\.$/],
    ["no WebAssembly", () => { delete window.WebAssembly; },
     /^This browser cannot run the viewer of this document \(it lacks WebAssembly\)\. Here is the document's text\.$/],
];

// Each damage, as a page of `html` written into `folder`: its name and file
// and what it must show.
function damagedPages(html, folder) {
    return DAMAGES.map(([what, damage], i) => {
        const {page, sentence, text} = damage(html);
        assert.notEqual(Buffer.from(page).toString(), html, `${what}: the page is damaged`);
        const file = path.join(folder, `damaged-${i}.html`);
        fs.writeFileSync(file, page);
        return {what, file, sentence, text};
    });
}

// A damaged page in Chromium, and each browser that lacks what the viewer
// needs: the document's text at the top of the page, readable, a sentence
// saying why, no viewer and no buttons.
async function damagedCase() {
    const file = documentPath("long");
    const html = fs.readFileSync(buildPage("long", file), "utf8");
    const plain = run(["view", file]);
    await withBrowser(async (browser) => {
        const pages = [
            ...damagedPages(html, work),
            ...BROWSER_FAULTS.map(([what, before, sentence]) =>
                ({what, before, file: buildPage("long", file), sentence, text: "whole"})),
        ];
        await eachCase(pages, async ({what, before, file: damaged, sentence, text}) => {
            const context = await browser.newContext();
            try {
                if (before) await context.addInitScript(before);
                const page = await context.newPage();
                await page.goto(pathToFileURL(damaged).href);
                assertFallbackShown(await page.evaluate(fallbackShown), what, sentence, text, plain);
            } finally {
                await context.close();
            }
        });
    });
}

// In a page whose viewer could not start: what the reader sees, once the
// page has settled (or has not in 5 s, against a page that never does).
async function fallbackShown() {
    if (window.selfdoc)
        await Promise.race([window.selfdoc.ready, new Promise((resolve) => setTimeout(resolve, 5000))]);
    const note = document.getElementById("fallback");
    const text = document.getElementById("text") || document.querySelector("pre");
    const visible = (element) => !!element && element.getClientRects().length > 0 &&
        getComputedStyle(element).visibility !== "hidden";
    const box = text.getBoundingClientRect();
    return {
        state: window.selfdoc ? window.selfdoc.state : "no window.selfdoc",
        note: visible(note) ? note.textContent : "",
        noteTop: note ? note.getBoundingClientRect().top : null,
        textTop: box.top,
        textSize: [box.width, box.height],
        text: text.innerText,
        buttons: Array.from(document.querySelectorAll("button")).filter(visible).length,
        viewer: visible(document.getElementById("viewer")),
    };
}
// `text` says how much of `plain`, the document's text, must show: "whole",
// "part" (its first lines, the last of them perhaps cut) or null (unchecked).
function assertFallbackShown(shown, what, sentence, text = null, plain = "") {
    assert.equal(shown.state, "failed", what);
    assert.match(shown.note, sentence, `${what}: the sentence`);
    assert.ok(shown.noteTop < 40 && shown.textTop < 150, `${what}: at the top of the page`);
    assert.ok(shown.textSize[0] > 100 && shown.textSize[1] > 40,
        `${what}: the text is readable, not ${shown.textSize.join(" x ")} px`);
    assert.equal(shown.buttons, 0, `${what}: no buttons`);
    assert.equal(shown.viewer, false, `${what}: no viewer`);
    if (text === "whole") assert.equal(shown.text, plain, `${what}: the text`);
    if (text === "part") {
        const lines = shown.text.split("\n").slice(0, -1);
        assert.ok(lines.length >= 3, `${what}: the text's first lines`);
        assert.deepEqual(lines, plain.split("\n").slice(0, lines.length), `${what}: the text's first lines`);
    }
}

// Every engine: the window sizes (each an iframe of the exact size, since
// WebKit's windows cannot be narrower than 447 px), the phone checks, no
// scrollbar at any size, the folded key bar closing after a key, the
// status line's Row= and Col= in view on a phone held upright, a notch of
// the wheel at three sizes, the keys compared with replay, the download's
// bytes and name, and the fallbacks. One launch per engine (two for Firefox: WebAssembly is turned
// off by a preference). SELFDOC_WEB_SCREENSHOTS=DIR keeps a PNG of each size.
const SIZES = [[360, 740], [390, 844], [844, 390], [740, 360], [768, 1024], [1024, 768], [1280, 800]];
const PHONE_SIZES = new Set(["360x740", "390x844", "844x390", "740x360"]);
// The sizes a notch of the wheel is checked at: the same at each.
const WHEEL_SIZES = [[390, 844], [1024, 768], [1920, 1080]];

// In the wrapper page: the framed page's layout once it has drawn.
async function frameLayout() {
    const win = document.getElementById("f").contentWindow;
    while (!win.selfdoc) await new Promise((resolve) => setTimeout(resolve, 20));
    await win.selfdoc.ready;
    await new Promise((resolve) => win.requestAnimationFrame(() => win.requestAnimationFrame(resolve)));
    const doc = win.document, screen = doc.getElementById("screen"), viewer = doc.getElementById("viewer");
    const panning = viewer.classList.contains("panning");
    const range = doc.createRange();
    let cells = 0, outside = null;
    Array.from(screen.querySelectorAll(":scope > div:not(#cursor)")).forEach((row, r) => {
        const walker = doc.createTreeWalker(row, NodeFilter.SHOW_TEXT);
        let column = 0;
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            for (let at = 0; at < node.length; ++at, ++column, ++cells) {
                range.setStart(node, at);
                range.setEnd(node, at + 1);
                const box = range.getBoundingClientRect();
                const across = box.left >= -0.01 && box.right <= win.innerWidth + 0.01;
                if (!outside && (box.top < -0.01 || box.bottom > win.innerHeight + 0.01 || (!panning && !across)))
                    outside = `row ${r}, column ${column}: ${JSON.stringify(box)}`;
            }
        }
    });
    const visible = (element) => element.getClientRects().length > 0 &&
        win.getComputedStyle(element).visibility !== "hidden";
    const tapSizes = () => Array.from(doc.querySelectorAll("button"))
        .filter(visible).map((button) => {
            const box = button.getBoundingClientRect();
            return {name: button.textContent, width: box.width, height: box.height};
        });
    const folded = viewer.classList.contains("folded");
    let buttons = tapSizes();
    if (folded) {
        doc.getElementById("more").click();
        buttons = tapSizes();
        doc.getElementById("more").click();
    }
    const frame = doc.getElementById("frame");
    return {
        fontSize: parseFloat(win.getComputedStyle(screen).fontSize),
        mode: viewer.className,
        cells,
        outside,
        scroll: [doc.documentElement.scrollWidth, doc.documentElement.scrollHeight],
        window: [win.innerWidth, win.innerHeight],
        buttons,
        pans: frame.scrollWidth >= screen.getBoundingClientRect().width - 1,
    };
}

// Whether box drawing joins from row to row: every row starts on a device
// pixel and is no higher than its glyphs (the font's ascent and descent),
// so that a line glyph fills its row and meets the next one.
function rowJoins(win = window) {
    const doc = win.document, ratio = win.devicePixelRatio;
    const rows = Array.from(doc.querySelectorAll("#screen > div:not(#cursor)"));
    const range = doc.createRange();
    for (const [r, row] of rows.entries()) {
        const box = row.getBoundingClientRect();
        const onPixel = (y) => Math.abs(y * ratio - Math.round(y * ratio)) < 0.02;
        if (!onPixel(box.top) || !onPixel(box.bottom)) return `row ${r} lies between device pixels: ${box.top} to ${box.bottom}`;
        const text = row.querySelector("span").firstChild;
        range.setStart(text, 0);
        range.setEnd(text, 1);
        const glyph = range.getBoundingClientRect();
        if (glyph.height < box.height - 0.01) return `row ${r} is ${box.height} px high, its glyphs ${glyph.height}`;
    }
    return null;
}

// The write-out's blob and name as the page hands them to the browser.
function catchDownloads() {
    window.caught = [];
    URL.createObjectURL = (blob) => {
        window.caught.push({blob});
        return "about:blank";
    };
    HTMLAnchorElement.prototype.click = function() {
        window.caught[window.caught.length - 1].name = this.download;
    };
}
async function caughtDownload() {
    const {blob, name} = window.caught[0];
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let binary = "";
    for (const byte of bytes) binary += String.fromCharCode(byte);
    return {name, count: window.caught.length, base64: btoa(binary)};
}

// In the wrapper page: the status row as a reader sees it in the framed
// page's window (or in the page's own, where it is not framed): every glyph of the screen's elements that stands in the
// status row's band, inside the window and on top there, in order across,
// and the Row=/Col= figure of the status line the page answers.
function statusSeen() {
    const win = (document.getElementById("f") || {contentWindow: window}).contentWindow, doc = win.document;
    const screen = doc.getElementById("screen");
    const band = screen.querySelectorAll(":scope > div")[24].getBoundingClientRect();
    const range = doc.createRange(), glyphs = [];
    const walker = doc.createTreeWalker(screen, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (let at = 0; at < node.length; ++at) {
            range.setStart(node, at);
            range.setEnd(node, at + 1);
            const box = range.getBoundingClientRect();
            const x = box.left + box.width / 2, y = box.top + box.height / 2;
            if (box.width === 0 || y < band.top || y > band.bottom || box.left < -0.5 || box.right > win.innerWidth + 0.5)
                continue;
            if (doc.elementFromPoint(x, y) === node.parentElement) glyphs.push({x, glyph: node.data[at]});
        }
    }
    const figure = /Row=\d+,Col=\d+/.exec(win.selfdoc.screen().text[24]);
    return {seen: glyphs.sort((a, b) => a.x - b.x).map((g) => g.glyph).join(""), figure: figure && figure[0]};
}

// In the wrapper page: the framed screen panned to `fraction` of the way
// across, once the page has seen its scroll.
async function panFrame(fraction) {
    const win = document.getElementById("f").contentWindow;
    const frame = win.document.getElementById("frame");
    frame.scrollLeft = (frame.scrollWidth - frame.clientWidth) * fraction;
    await new Promise((resolve) => win.requestAnimationFrame(() => win.requestAnimationFrame(resolve)));
}

// In the wrapper page: a key pressed in the framed page, as the keyboard
// sends it.
async function pressInFrame(key) {
    const win = document.getElementById("f").contentWindow;
    win.document.dispatchEvent(new win.KeyboardEvent("keydown", {key, code: key, bubbles: true, cancelable: true}));
    await new Promise((resolve) => win.requestAnimationFrame(() => win.requestAnimationFrame(resolve)));
}

// In the wrapper page: the folded key bar opened with Keys, then its PgDn
// tapped: whether the bar opened, and then foldedBarState.
async function foldedBarAfterKey(foldedBarState) {
    const win = document.getElementById("f").contentWindow, doc = win.document;
    const bar = doc.getElementById("keys"), more = doc.getElementById("more");
    more.click();
    const opened = bar.getClientRects().length > 0;
    Array.from(bar.querySelectorAll("button")).find((button) => button.textContent === "PgDn").click();
    await new Promise((resolve) => win.requestAnimationFrame(() => win.requestAnimationFrame(resolve)));
    return {opened, ...foldedBarState(win)};
}
// The folded key bar of the page in `win` and what lies on top of the
// status row's cells in view where the screen's cells do not.
function foldedBarState(win = window) {
    const doc = win.document;
    const bar = doc.getElementById("keys"), more = doc.getElementById("more");
    const screen = doc.getElementById("screen");
    const band = screen.querySelectorAll(":scope > div")[24].getBoundingClientRect();
    let covered = null;
    for (let x = Math.max(0, band.left) + 1; x < Math.min(win.innerWidth, band.right); x += 4) {
        const hit = doc.elementFromPoint(x, band.top + band.height / 2);
        if (!screen.contains(hit)) {
            covered = `at x ${x}: ${hit && (hit.id || hit.tagName)}`;
            break;
        }
    }
    return {shown: bar.getClientRects().length > 0, expanded: more.getAttribute("aria-expanded"), covered, screen: win.selfdoc.screen()};
}

// A notch of the wheel, as each engine reports one, and a touchpad's
// small moves: each row's events go to the screen, and the keys it must
// send. wheelDeltaY (120 a notch, and in Chromium divided by the page's
// devicePixelRatio) is set as the engines set it; null leaves the event's
// own, which a page-made event has no meaning in.
const WHEEL_NOTCHES = [
    ["Chromium on Linux: 120 px", [[0, 120, -120]], "Down Down Down"],
    ["Chromium on Windows: 100 px", [[0, 100, -120]], "Down Down Down"],
    ["WebKitGTK: 68 px", [[0, 68, -120]], "Down Down Down"],
    ["Firefox on Linux: 6 lines", [[1, 6, -120]], "Down Down Down"],
    ["Firefox: 3 lines", [[1, 3, -120]], "Down Down Down"],
    ["Chromium, a notch up", [[0, -120, 120]], "Up Up Up"],
    ["two notches in one event", [[0, 240, -240]], "Down Down Down Down Down Down"],
    ["a touchpad: 5 moves of 10 px, less than a notch", Array(5).fill([0, 10, -10]), ""],
    ["7 more, a notch with the 5", Array(7).fill([0, 10, -10]), "Down Down Down"],
    ["a touchpad's turn up starts afresh", [[0, 10, -10], [0, -100, 100]], ""],
    ["lines without a wheelDelta: 3 a notch", [[1, 3, 0]], "Down Down Down"],
    ["pixels without a wheelDelta: 100 a notch", [[0, 50, 0], [0, 50, 0]], "Down Down Down"],
    ["a page", [[2, 1, null]], "PgDn"],
];

// In the wrapper page: wheel events [deltaMode, deltaY, wheelDeltaY] on
// the framed screen; the screen then.
async function wheelInFrame(events) {
    const win = document.getElementById("f").contentWindow;
    const screen = win.document.getElementById("screen");
    for (const [deltaMode, deltaY, wheelDeltaY] of events) {
        const event = new win.WheelEvent("wheel", {deltaMode, deltaY, bubbles: true, cancelable: true});
        if (wheelDeltaY !== null) {
            Object.defineProperty(event, "wheelDeltaY", {value: wheelDeltaY});
            Object.defineProperty(event, "wheelDeltaX", {value: 0});
        }
        screen.dispatchEvent(event);
    }
    return win.selfdoc.screen();
}

// In the wrapper page: the framed page made still (no blinking), and any
// overlay scrollbar of its frame shown (a scroll shows one); with
// `overflow` false, first with no overflow anywhere, where no scrollbar
// can draw. Answers the box of the screen's frame, in whole pixels.
async function stillFrame(overflow) {
    const win = document.getElementById("f").contentWindow, doc = win.document;
    const style = doc.createElement("style");
    style.textContent = "* { animation: none !important; }" +
        (overflow ? "" : "html, body, #viewer, #frame { overflow: hidden !important; }");
    doc.head.appendChild(style);
    const frame = doc.getElementById("frame");
    const left = frame.scrollLeft;
    frame.scrollLeft = left + 1;
    frame.scrollLeft = left;
    await new Promise((resolve) => win.requestAnimationFrame(() => win.requestAnimationFrame(resolve)));
    await new Promise((resolve) => setTimeout(resolve, 150));
    const box = frame.getBoundingClientRect();
    const x = Math.floor(box.left), y = Math.floor(box.top);
    return {x, y, width: Math.ceil(box.right) - x, height: Math.ceil(box.bottom) - y};
}

// No scrollbar draws over the screen or beside it at `size`: the screen's
// frame in a screenshot is the frame of the same page with no overflow,
// box and pixels. WebKitGTK may draw the edges of glyphs a level or two
// apart in a frame that scrolls and one that cannot; a scrollbar's thumb
// differs from what it covers by far more.
const SCROLLBAR_TOLERANCE = 8;
async function assertNoScrollbar(browser, engine, width, height) {
    const {readPng, samePixels} = await import("./png.mjs");
    const shot = async (name) => {
        const file = path.join(process.env.SELFDOC_WEB_SCREENSHOTS || work, `${engine}-${width}x${height}-${name}.png`);
        await browser.screenshot(file);
        return readPng(fs.readFileSync(file));
    };
    const box = await browser.evaluate(stillFrame.toString(), true);
    const page = await shot("page");
    const boxWithout = await browser.evaluate(stillFrame.toString(), false);
    const without = await shot("without-overflow");
    assert.equal(samePixels(page, box, without, boxWithout, SCROLLBAR_TOLERANCE), null,
        `${width}x${height}: no scrollbar (the screen's frame against the frame without overflow)`);
}

const ENGINE_KEYS = "PgDn Down Down F2 Right Left End Home F \"key\" Enter C N \"30\" Enter Up";

async function engineCase(engine) {
    const {engineMissing, launchEngine} = await import("./engines.mjs");
    const missing = engineMissing(engine);
    if (missing) throw new Error(missing);
    const file = documentPath("manual");
    const html = fs.readFileSync(buildPage("manual", file), "utf8");
    const withScript = (script) => html.replace("<head>", `<head><script>${script}</script>`);
    const pages = {
        "/page.html": html,
        "/nodecompression.html": withScript("delete window.DecompressionStream;"),
        "/nowasm.html": withScript("delete window.WebAssembly;"),
    };
    const damaged = damagedPages(html, fs.mkdtempSync(path.join(work, "damaged-")));
    for (const {file: damagedFile} of damaged) pages[`/${path.basename(damagedFile)}`] = fs.readFileSync(damagedFile);
    const server = http.createServer((request, response) => {
        const url = new URL(request.url, "http://localhost");
        const [width, height] = [url.searchParams.get("w"), url.searchParams.get("h")];
        const body = url.pathname === "/frame" ?
            `<!DOCTYPE html><body style="margin:0"><iframe id="f" src="/page.html" ` +
                `style="border:0;display:block;width:${width}px;height:${height}px"></iframe>` :
            pages[url.pathname];
        response.writeHead(body ? 200 : 404, {"Content-Type": "text/html; charset=utf-8"});
        response.end(body || "");
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    try {
        const origin = `http://127.0.0.1:${server.address().port}`;
        const shots = process.env.SELFDOC_WEB_SCREENSHOTS;
        const browser = await launchEngine(engine);
        try {
            // The framed page at `width` x `height`, once it has drawn.
            const openFrame = async (width, height) => {
                await browser.goto(`${origin}/frame?w=${width}&h=${height}`);
                await browser.evaluate(`async () => {
                    const win = document.getElementById("f").contentWindow;
                    while (!win.selfdoc) await new Promise((resolve) => setTimeout(resolve, 20));
                    await win.selfdoc.ready;
                }`);
            };
            for (const [width, height] of SIZES) {
                const size = `${width}x${height}`;
                await browser.goto(`${origin}/frame?w=${width}&h=${height}`);
                const layout = await browser.evaluate(`async () => ({
                    ...await (${frameLayout})(),
                    joins: (${rowJoins})(document.getElementById("f").contentWindow),
                })`);
                console.log(`${engine} ${size}: font ${layout.fontSize.toFixed(2)} px, layout "${layout.mode}"`);
                if (shots) await browser.screenshot(path.join(shots, `${engine}-${size}.png`));
                assert.equal(layout.cells, 2000, `${size}: 25 rows of 80 cells`);
                assert.equal(layout.outside, null, `${size}: every cell inside the window`);
                assert.deepEqual(layout.scroll, layout.window, `${size}: the page does not scroll`);
                assert.ok(layout.pans, `${size}: every column can be reached`);
                assert.equal(layout.joins, null, `${size}: box drawing joins`);
                await assertNoScrollbar(browser, engine, width, height);
                if (!PHONE_SIZES.has(size)) continue;
                assert.ok(layout.fontSize >= 12, `${size}: glyphs of ${layout.fontSize} px`);
                assert.ok(layout.buttons.length >= 13, `${size}: every command has its button`);
                for (const button of layout.buttons)
                    assert.ok(button.width >= 44 && button.height >= 44,
                        `${size}: the button ${button.name} is ${button.width} x ${button.height}`);
                await openFrame(width, height);
                if (layout.mode.includes("folded")) {
                    const bar = await browser.evaluate(`() => (${foldedBarAfterKey})(${foldedBarState})`);
                    assert.ok(bar.opened, `${size}: Keys opens the key bar`);
                    assert.deepEqual([bar.shown, bar.expanded], [false, "false"], `${size}: the bar's PgDn closes it`);
                    assert.equal(bar.covered, null, `${size}: the status row in view after the bar's PgDn`);
                    assertSameScreen(bar.screen, replay("manual", file, parseScript("PgDn")), `${size}: after the bar's PgDn`);
                } else {
                    for (const [key, fraction] of [[null, 0], [null, 0.5], [null, 1], ["PageDown", 1], [null, 0.3], [null, 0]]) {
                        if (key) await browser.evaluate(pressInFrame.toString(), key);
                        await browser.evaluate(panFrame.toString(), fraction);
                        const {seen, figure} = await browser.evaluate(statusSeen.toString());
                        const where = `${size}, panned ${fraction * 100} % across${key ? " after " + key : ""}`;
                        assert.ok(figure && seen.includes(figure), `${where}: ${figure} in view on the status row, which shows "${seen}"`);
                    }
                }
            }
            for (const [width, height] of WHEEL_SIZES) {
                await openFrame(width, height);
                const sent = [];
                for (const [what, events, keys] of WHEEL_NOTCHES) {
                    const shown = await browser.evaluate(wheelInFrame.toString(), events);
                    sent.push(...parseScript(keys));
                    assertSameScreen(shown, replay("manual", file, sent), `${width}x${height}, the wheel: ${what}`);
                }
            }

            await browser.goto(`${origin}/page.html`);
            await browser.evaluate("() => window.selfdoc.ready.then(() => 0)");
            const keys = parseScript(ENGINE_KEYS);
            for (let i = 0; i < keys.length; ++i) {
                await browser.press(keys[i].press);
                const expected = replay("manual", file, keys.slice(0, i + 1));
                let shown = null;
                for (let tries = 0; tries < 50; ++tries) {
                    shown = await browser.evaluate("() => window.selfdoc.screen()");
                    if (shown.text.join("\n") === expected.text.join("\n")) break;
                    await new Promise((resolve) => setTimeout(resolve, 20));
                }
                assertSameScreen(shown, expected, `${engine}, after ${keys.slice(0, i + 1).map((key) => key.replay).join(" ")}`);
            }

            const hostFolder = fs.mkdtempSync(path.join(work, "host-"));
            replay("manual", file, parseScript("T \"saved.txt\" Enter"), hostFolder);
            await browser.goto(`${origin}/page.html`);
            await browser.evaluate("() => window.selfdoc.ready.then(() => 0)");
            await browser.evaluate(catchDownloads.toString());
            for (const key of parseScript("T \"saved.txt\" Enter")) await browser.press(key.press);
            const download = await browser.evaluate(caughtDownload.toString());
            assert.equal(download.name, "saved.txt", `${engine}: the download's name`);
            assert.equal(download.count, 1, `${engine}: one download`);
            assert.deepEqual(Buffer.from(download.base64, "base64"),
                fs.readFileSync(path.join(hostFolder, "saved.txt")), `${engine}: the download's bytes`);

            const plain = run(["view", file, ...DOCUMENTS.manual[1]]);
            const fallbacks = [["/nodecompression.html", /lacks DecompressionStream/, "whole"]];
            if (engine !== "firefox") fallbacks.push(["/nowasm.html", /lacks WebAssembly/, "whole"]);
            for (const {what, file: damagedFile, sentence, text} of damaged)
                fallbacks.push([`/${path.basename(damagedFile)}`, sentence, text, what]);
            await eachCase(fallbacks, async ([where, sentence, text, what = where]) => {
                await browser.goto(origin + where);
                assertFallbackShown(await browser.evaluate(fallbackShown.toString()), `${engine}, ${what}`, sentence, text, plain);
            });
        } finally {
            await browser.close();
        }
        if (engine === "firefox") {
            const withoutWasm = await launchEngine("firefox", {wasm: false});
            try {
                await withoutWasm.goto(`${origin}/page.html`);
                assertFallbackShown(await withoutWasm.evaluate(fallbackShown.toString()),
                    "firefox without WebAssembly", /lacks WebAssembly/, "whole",
                    run(["view", file, ...DOCUMENTS.manual[1]]));
            } finally {
                await withoutWasm.close();
            }
        }
    } finally {
        server.closeAllConnections();
        server.close();
    }
}

// A phone held upright: the screen keeps 12 px and pans sideways under a
// finger, which sends no key; Left and Right are the key bar's, up and
// down swipes still scroll, and the status line's Row= and Col= stay in
// view. Held sideways: the key bar folds, and closes after each key.
async function phoneCase() {
    const file = documentPath("wide");
    const url = pathToFileURL(buildPage("wide", file)).href;
    await withBrowser(async (browser) => {
        const context = await browser.newContext(
            {viewport: {width: 390, height: 844}, hasTouch: true, isMobile: true, deviceScaleFactor: 3});
        const page = await open(context, url);
        assert.equal(await page.evaluate(() => document.getElementById("viewer").className), "panning");
        const box = await page.locator("#frame").boundingBox();
        const cdp = await context.newCDPSession(page);
        const drag = async (dx, dy) => {
            const x = box.x + box.width / 2, y = box.y + box.height / 2;
            await cdp.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: [{x, y}]});
            for (let i = 1; i <= 8; ++i)
                await cdp.send("Input.dispatchTouchEvent",
                    {type: "touchMove", touchPoints: [{x: x + dx * i / 8, y: y + dy * i / 8}]});
            await cdp.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
            await page.waitForTimeout(300);
        };
        const sent = [];
        const check = async (what, keys) => {
            sent.push(...parseScript(keys));
            assertSameScreen(await screenOf(page), replay("wide", file, sent), what);
        };
        await drag(-150, 0);
        await check("a sideways swipe pans", "");
        assert.ok(await page.evaluate(() => document.getElementById("frame").scrollLeft) > 50,
            "the frame panned");
        const {height} = await page.evaluate(() => window.selfdoc.cellSize());
        await drag(0, -height * 3.5);
        await check("a swipe up by 3 rows", "Down Down Down");
        await page.tap("#keys button:text-is('Right')");
        await check("the key bar's Right", "Right");
        await page.tap("#keys button:text-is('Left')");
        await check("the key bar's Left", "Left");
        // The status line's Row= and Col= in view, panned or not.
        for (const left of [150, 0, 10000]) {
            await page.evaluate((left) => {
                document.getElementById("frame").scrollLeft = left;
            }, left);
            await page.waitForTimeout(100);
            const {seen, figure} = await page.evaluate(statusSeen);
            assert.ok(figure && seen.includes(figure), `panned to ${left} px: ${figure} in view in "${seen}"`);
        }
    });
    // Held sideways: the folded key bar opens with Keys and closes with the
    // key it sends, so the reader sees what it did.
    await withBrowser(async (browser) => {
        const context = await browser.newContext(
            {viewport: {width: 844, height: 390}, hasTouch: true, isMobile: true, deviceScaleFactor: 3});
        const page = await open(context, url);
        assert.equal(await page.evaluate(() => document.getElementById("viewer").className), "folded");
        const sent = [];
        for (const key of ["PgDn", "Down", "F2"]) {
            await page.tap("#more");
            assert.ok(await page.isVisible("#keys"), `Keys opens the bar for ${key}`);
            await page.tap(key === "F2" ? "#keys button[title='F2']" : `#keys button:text-is('${key}')`);
            sent.push(...parseScript(key));
            const bar = await page.evaluate(foldedBarState);
            assert.deepEqual([bar.shown, bar.expanded], [false, "false"], `the bar's ${key} closes it`);
            assert.equal(bar.covered, null, `the status row in view after the bar's ${key}`);
            assertSameScreen(bar.screen, replay("wide", file, sent), `after the bar's ${key}`);
        }
    });
}

// Box drawing joins at 1x and 3x, on a phone and on a desktop.
async function joinsCase() {
    const url = pathToFileURL(buildPage("manual")).href;
    await withBrowser(async (browser) => {
        for (const deviceScaleFactor of [1, 3]) {
            for (const viewport of [{width: 390, height: 844}, {width: 844, height: 390}, {width: 1024, height: 768}]) {
                const context = await browser.newContext({viewport, deviceScaleFactor});
                const page = await open(context, url);
                assert.equal(await page.evaluate(rowJoins), null,
                    `${viewport.width} x ${viewport.height} at ${deviceScaleFactor}x`);
                await context.close();
            }
        }
    });
}

const CASES = {
    download: () => downloadCase("manual"),
    download_all_bytes: () => downloadCase("all_bytes"),
    print: printCase,
    offline_file: offlineCase,
    http: httpCase,
    noscript: noScriptCase,
    browser_keys: browserKeysCase,
    quit: quitCase,
    touch: touchCase,
    wheel: wheelCase,
    damaged: damagedCase,
    joins: joinsCase,
    phone: phoneCase,
    "engine.chromium": () => engineCase("chromium"),
    "engine.firefox": () => engineCase("firefox"),
    "engine.webkit": () => engineCase("webkit"),
};

const name = caseName;
const body = name.startsWith("keys.") && KEY_CASES[name.slice(5)] ? () => keyCase(name.slice(5)) :
                                                                    CASES[name];
if (!body) {
    console.error(`unknown case ${name}`);
    process.exit(2);
}
try {
    await body();
    console.log(`${name}: passed`);
} catch (error) {
    console.error(`${name}: FAILED\n${error.stack || error}`);
    process.exitCode = 1;
}
