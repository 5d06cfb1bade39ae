// The web page's drawing of grapheme clusters, in one engine: Chromium,
// Firefox ESR or WebKitGTK (engines.mjs). A page that selfdoc wrote runs
// the cluster test program (cluster_screen_web.cpp) in its viewer's place;
// for each screen of SCREENS the test hands the program the commands that
// web_cluster_screen gives for it and sends a key, and the page draws the
// cells the web console then holds. Checked: the page's screen() against
// the screen as replay prints it; each cluster in a box that starts at its
// column and is exactly one cell wide or two, its glyphs inside it; each
// code page 437 glyph at its column; and in screenshots with the
// clusters' glyphs and without, the glyphs touch no pixel outside their
// cells and each draws something in them.
//
//   node clusters_test.mjs --selfdoc PATH --module WASM --screen TOOL --screens FILE ENGINE
//
// SELFDOC_WEB_SCREENSHOTS=DIR keeps the screenshots.
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import {engineMissing, launchEngine} from "./engines.mjs";
import {readPng} from "./png.mjs";

const engine = process.argv[process.argv.length - 1];
function option(name) {
    const i = process.argv.indexOf(name);
    if (i < 0 || i + 1 >= process.argv.length) throw new Error(`missing ${name}`);
    return process.argv[i + 1];
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), "selfdoc-clusters-"));
process.on("exit", () => fs.rmSync(work, {recursive: true, force: true}));

// The page: a document's page with the test program for its module, and
// a script before the viewer's that keeps the program's exports.
function testPage() {
    const document = path.join(work, "clusters.txt");
    fs.writeFileSync(document, "Clusters\n");
    const page = path.join(work, "clusters.html");
    execFileSync(option("--selfdoc"), ["build", document, "-o", page, "--target", "web"]);
    const module = zlib.deflateSync(fs.readFileSync(option("--module"))).toString("base64");
    const html = fs.readFileSync(page, "utf8");
    assert.match(html, /"module":"[^"]*"/, "the page holds its module");
    const keepExports = `<script>{
        const instantiate = WebAssembly.instantiate;
        WebAssembly.instantiate = async (...args) => {
            const result = await instantiate.apply(WebAssembly, args);
            window.clusterProgram = result.instance.exports;
            return result;
        };
    }</script>`;
    return html.replace(/"module":"[^"]*"/, () => `"module":"${module}"`)
        .replace("<head>", () => `<head>${keepExports}`);
}

// In the page: hands the program its commands (bytes), to be carried out
// at the next key.
function handCommands(bytes) {
    const program = window.clusterProgram;
    new Uint8Array(program.memory.buffer, program.webTestScript(), bytes.length + 1)
        .set([...bytes, 0]);
}

// In the page: each row's cells as laid out, in cells from the screen's
// top left: a cluster's box ("c" or "w") and its glyphs' box, a code page
// 437 glyph's middle ("."); and the boxes of the clusters in CSS pixels.
function layoutInPage() {
    const screen = document.getElementById("screen");
    const {width, height} = window.selfdoc.cellSize();
    const origin = screen.getBoundingClientRect();
    const range = document.createRange();
    const boxes = [];
    const rows = Array.from(screen.querySelectorAll(":scope > div:not(#cursor)"), (row, r) => {
        const cells = [];
        let column = 0;
        for (const span of row.children) {
            const kind = span.classList.contains("w") ? "w" : span.classList.contains("c") ? "c" : ".";
            if (kind !== ".") {
                const box = span.getBoundingClientRect();
                const glyphs = span.firstElementChild.getBoundingClientRect();
                cells.push({
                    column, kind, text: span.textContent,
                    left: (box.left - origin.left) / width, width: box.width / width,
                    top: (box.top - origin.top) / height, height: box.height / height,
                    glyphLeft: (glyphs.left - box.left) / width, glyphRight: (glyphs.right - box.left) / width,
                });
                boxes.push({left: box.left, top: box.top, right: box.right, bottom: box.bottom});
                column += kind === "w" ? 2 : 1;
                continue;
            }
            const walker = document.createTreeWalker(span, NodeFilter.SHOW_TEXT);
            for (let node = walker.nextNode(); node; node = walker.nextNode()) {
                for (let at = 0; at < node.length; ++at) {
                    range.setStart(node, at);
                    range.setEnd(node, at + 1);
                    const box = range.getBoundingClientRect();
                    cells.push({column, kind, middle: (box.left + box.width / 2 - origin.left) / width - 0.5});
                    ++column;
                }
            }
        }
        return {cells, top: (row.getBoundingClientRect().top - origin.top) / height};
    });
    return {rows, boxes, scale: window.devicePixelRatio};
}

const TOLERANCE = 0.02;  // of a cell, for a box's edges
function assertLayout(layout, expected, what) {
    layout.rows.forEach(({cells}, row) => {
        const kinds = expected.cells[row];
        const columns = [...kinds].flatMap((kind, column) => kind === "-" ? [] : [[column, kind]]);
        assert.deepEqual(cells.map((cell) => [cell.column, cell.kind]), columns,
            `${what}: the boxes of row ${row}`);
        for (const cell of cells) {
            const where = `${what}: row ${row}, column ${cell.column}`;
            if (cell.kind === ".") {
                assert.ok(Math.abs(cell.middle - cell.column) < 0.1,
                    `${where}: the glyph stands at column ${cell.middle.toFixed(3)}`);
                continue;
            }
            const cells = cell.kind === "w" ? 2 : 1;
            assert.ok(Math.abs(cell.left - cell.column) < TOLERANCE,
                `${where}: "${cell.text}" starts at column ${cell.left.toFixed(3)}`);
            assert.ok(Math.abs(cell.width - cells) < TOLERANCE,
                `${where}: "${cell.text}" is ${cell.width.toFixed(3)} cells wide, not ${cells}`);
            assert.ok(Math.abs(cell.top - row) < TOLERANCE && Math.abs(cell.height - 1) < TOLERANCE,
                `${where}: "${cell.text}" stands at row ${cell.top.toFixed(3)}, ${cell.height.toFixed(3)} rows high`);
            assert.ok(cell.glyphLeft > -TOLERANCE && cell.glyphRight < cells + TOLERANCE,
                `${where}: the glyphs of "${cell.text}" lie from ${cell.glyphLeft.toFixed(3)} to ` +
                    `${cell.glyphRight.toFixed(3)} in their box`);
        }
    });
}

// The screenshot with the clusters against the one with their glyphs
// hidden: the same outside the clusters' boxes (and the pixel around each,
// where its edge may fall), and not the same inside each.
function assertPixels(drawn, blank, boxes, scale, what) {
    const inside = (x, y, box, margin) => x >= box.left - margin && x < box.right + margin &&
        y >= box.top - margin && y < box.bottom + margin;
    // WebKitGTK's backgrounds may differ by a level where nothing is drawn.
    const differs = (x, y) => drawn.pixel(x, y).some((value, i) => Math.abs(value - blank.pixel(x, y)[i]) > 2);
    const edge = Math.max(1, scale);
    let outside = 0, first = null;
    for (let y = 0; y < drawn.height; ++y)
        for (let x = 0; x < drawn.width; ++x) {
            if (!differs(x, y) || boxes.some((box) => inside(x, y, box, edge))) continue;
            ++outside;
            first = first || `(${x}, ${y})`;
        }
    assert.equal(outside, 0, `${what}: ${outside} pixels outside the clusters' cells changed, the first at ${first}`);
    for (const box of boxes) {
        let changed = false;
        for (let y = Math.ceil(box.top); y < Math.floor(box.bottom) && !changed; ++y)
            for (let x = Math.ceil(box.left); x < Math.floor(box.right) && !changed; ++x) changed = differs(x, y);
        assert.ok(changed, `${what}: the cluster at ${JSON.stringify(box)} draws nothing`);
    }
}

async function main() {
    const missing = engineMissing(engine);
    if (missing) throw new Error(missing);
    const screens = JSON.parse(execFileSync(option("--screen"), [option("--screens")], {encoding: "utf8"}));
    const html = testPage();
    const server = http.createServer((request, response) => {
        response.writeHead(200, {"Content-Type": "text/html; charset=utf-8"});
        response.end(html);
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const browser = await launchEngine(engine);
    try {
        await browser.goto(`http://127.0.0.1:${server.address().port}/clusters.html`);
        await browser.evaluate("() => window.selfdoc.ready.then(() => window.selfdoc.state)");
        // Carries out commands and waits until the page shows `text`.
        const show = async (script, text) => {
            await browser.evaluate(handCommands.toString(), script);
            await browser.press("x");
            let shown = null;
            for (let tries = 0; tries < 100; ++tries) {
                shown = await browser.evaluate("() => window.selfdoc.screen()");
                if (shown.text.join("\n") === text.join("\n")) break;
                await new Promise((resolve) => setTimeout(resolve, 20));
            }
            return shown;
        };
        const shots = process.env.SELFDOC_WEB_SCREENSHOTS || work;
        const screenshot = async (name) => {
            // The cursor blinks: out of the pictures.
            await browser.evaluate("() => { document.getElementById('cursor').style.display = 'none'; }");
            const file = path.join(shots, `clusters-${engine}-${name}.png`);
            await browser.screenshot(file);
            return readPng(fs.readFileSync(file));
        };
        for (const [i, expected] of screens.entries()) {
            const what = `${engine}, screen ${i + 1}`;
            const shown = await show(expected.script, expected.text);
            for (let row = 0; row < 25; ++row) {
                assert.equal(shown.text[row], expected.text[row], `${what}: the text of row ${row}`);
                assert.equal(shown.attr[row], expected.attr[row], `${what}: the attributes of row ${row}`);
            }
            assert.deepEqual(shown.cursor, expected.cursor, `${what}: the cursor`);
            const layout = await browser.evaluate(layoutInPage.toString());
            assertLayout(layout, expected, what);
            if (i > 0) continue;
            // Blinking cells keep still and the cursor and any text caret
            // stay out of both pictures (the viewer shows its cursor again as
            // it draws), so that the two differ only where the clusters'
            // glyphs go.
            await browser.evaluate(`() => {
                const style = document.createElement("style");
                style.textContent = "#screen .k { animation: none !important; } " +
                    "#screen #cursor { visibility: hidden !important; } " +
                    "* { caret-color: transparent !important; }";
                document.head.appendChild(style);
                if (document.activeElement) document.activeElement.blur();
            }`);
            // A first picture lets the engine paint with that style (WebKitGTK
            // may hand over the frame it painted before).
            await screenshot("settle");
            // The same screen with the clusters' glyphs hidden.
            const drawn = await screenshot("drawn");
            await browser.evaluate(`() => {
                const style = document.createElement("style");
                style.id = "hidden-clusters";
                style.textContent = "#screen .c > span, #screen .w > span { visibility: hidden; }";
                document.head.appendChild(style);
            }`);
            const blank = await screenshot("blank");
            await browser.evaluate("() => document.getElementById('hidden-clusters').remove()");
            assertPixels(drawn, blank, layout.boxes, layout.scale, what);
        }
    } finally {
        await browser.close();
        server.closeAllConnections();
        server.close();
    }
}

try {
    await main();
    console.log(`clusters.${engine}: passed`);
} catch (error) {
    console.error(`clusters.${engine}: FAILED\n${error.stack || error}`);
    process.exitCode = 1;
}
