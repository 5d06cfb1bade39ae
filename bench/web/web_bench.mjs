// Sizes and timings of a web document (selfdoc build --target web), run by
// hand; see bench/README.md.
//
//   node bench/web/web_bench.mjs --selfdoc PATH [DOCUMENT]
//
// Prints: the page's size and what it is made of; the time to the first
// full screen in headless Chromium against `selfdoc view` in a pty; the
// time per key in both; the time per key after 10,000 keys (each key must
// cost the same whatever came before); and the size of the js-dos npm
// package, the runtime a reader needs to run the DOS build in a browser.
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {fileURLToPath, pathToFileURL} from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const {chromium} =
    await import(path.join(root, "tests/web/node_modules/playwright-core/index.mjs"));

const args = process.argv.slice(2);
const at = args.indexOf("--selfdoc");
if (at < 0) {
    console.error("usage: web_bench.mjs --selfdoc PATH [DOCUMENT]");
    process.exit(2);
}
const selfdoc = path.resolve(args[at + 1]);
args.splice(at, 2);
const documentPath = path.resolve(args[0] || path.join(root, "docs/manual.txt"));
const REPEATS = 5;
const KEYS = [...Array(10).fill("PgDn"), ...Array(20).fill("Down"), "F1", "Home", "End"];
const CODES = {
    PgDn: "PageDown",
    PgUp: "PageUp",
    Down: "ArrowDown",
    Up: "ArrowUp",
    F1: "F1",
    Home: "Home",
    End: "End"
};

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KiB (${bytes} B)`;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "selfdoc-web-bench-"));
process.on("exit", () => fs.rmSync(work, {recursive: true, force: true}));

// The page and its parts.
const pagePath = path.join(work, "page.html");
execFileSync(selfdoc, ["build", documentPath, "-o", pagePath, "--target", "web"]);
const page = fs.readFileSync(pagePath, "utf8");
const bytes = (text) => Buffer.byteLength(text, "utf8");
const part = (pattern) => bytes((page.match(pattern) || ["", ""])[1]);
const text = part(/<pre id="text">\n([\s\S]*?)<\/pre>/);
const title = part(/<title>([\s\S]*?)<\/title>/);
const module = part(/"module":"([^"]*)"/);
const header = part(/"header":"([^"]*)"/);
const labels = part(/"labels":(\[[\s\S]*?\])\}<\/script>/);
const script = part(/<script>\n([\s\S]*?)<\/script>/);
const style = part(/<style>\n([\s\S]*?)<\/style>/);
const total = bytes(page);
const documentPart = text + title + header + labels;
console.log(`document: ${path.relative(process.cwd(), documentPath)}`);
console.log(`page: ${kb(total)}  (goal: at most 64 KiB for the manual)`);
console.log(
    `  the document's part (text with its markup, title, header, labels): ${kb(documentPart)}`);
console.log(`  the rest: ${kb(total - documentPart)}  (goal: at most 32 KiB)`);
console.log(
    `    module, compressed, in base64: ${kb(module)}; script: ${kb(script)}; style: ${kb(style)}`);

// In the browser: first screen and keys.
const browser = await chromium.launch(
    {executablePath: execFileSync("sh", ["-c", "command -v chromium"], {encoding: "utf8"}).trim()});
const url = pathToFileURL(pagePath).href;
const firstScreens = [], loads = [];
let keyTimes = KEYS.map(() => []), paintTimes = KEYS.map(() => []);
let early = [], late = [];
for (let run = 0; run < REPEATS; ++run) {
    const context = await browser.newContext({viewport: {width: 1280, height: 800}});
    const tab = await context.newPage();
    const started = Date.now();
    await tab.goto(url);
    // From the start of the navigation to the first screen drawn.
    firstScreens.push(await tab.evaluate(async () => {
        await window.selfdoc.ready;
        await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
        return performance.now();
    }));
    loads.push(Date.now() - started);
    // Each key: the handler (the program's run and the drawing) with the
    // layout it causes, and the time until the frame after it, which waits
    // for the display's next refresh.
    const times = await tab.evaluate(async ({keys, codes}) => {
        const out = [];
        for (const key of keys) {
            const event = new KeyboardEvent(
                "keydown", {code: codes[key], key: codes[key], bubbles: true, cancelable: true});
            const start = performance.now();
            document.dispatchEvent(event);
            document.body.getBoundingClientRect();  // the layout, done now
            const handled = performance.now();
            await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
            out.push([handled - start, performance.now() - start]);
        }
        return out;
    }, {keys: KEYS, codes: CODES});
    times.forEach(([handled, painted], i) => {
        keyTimes[i].push(handled);
        paintTimes[i].push(painted);
    });
    // 10,000 keys: the first hundred against the last hundred.
    const [first, last] = await tab.evaluate(() => {
        const press = (code) => document.dispatchEvent(
            new KeyboardEvent("keydown", {code, key: code, bubbles: true, cancelable: true}));
        const times = [];
        for (let i = 0; i < 10000; ++i) {
            const start = performance.now();
            press(i % 2 ? "ArrowUp" : "ArrowDown");
            times.push(performance.now() - start);
        }
        const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;
        return [mean(times.slice(0, 100)), mean(times.slice(-100))];
    });
    early.push(first);
    late.push(last);
    await context.close();
}
await browser.close();

// selfdoc view in a pty, the same keys.
const view = JSON.parse(execFileSync(
    "python3", [path.join(here, "view_timing.py"), selfdoc, documentPath, ...KEYS],
    {encoding: "utf8"}));

console.log(
    `\nfirst full screen: page ${median(firstScreens).toFixed(1)} ms from navigation ` +
    `(goto to ready ${median(loads)} ms); selfdoc view in a pty ${
        view.first_screen_ms.toFixed(1)} ms from start`);
console.log(
    "per key (median of runs), ms: page handler and layout / page to its next frame / " +
    "selfdoc view in a pty");
const rows = new Map();
KEYS.forEach((key, i) => {
    if (!rows.has(key)) rows.set(key, []);
    rows.get(key).push([median(keyTimes[i]), median(paintTimes[i]), view.key_ms[i]]);
});
for (const [key, values] of rows) {
    const m = (j) => median(values.map((v) => v[j])).toFixed(2);
    console.log(`  ${key.padEnd(5)} ${m(0).padStart(6)} ${m(1).padStart(7)} ${
        m(2).padStart(7)}   (${values.length} keys)`);
}
console.log(
    `10,000 keys (Down, Up, ...): mean of the first 100 ${median(early).toFixed(3)} ms, ` +
    `of the last 100 ${median(late).toFixed(3)} ms`);

// js-dos: the npm package a reader's page would need to run the DOS build.
try {
    const [pack] = JSON.parse(execFileSync(
        "npm", ["pack", "js-dos", "--dry-run", "--json"],
        {encoding: "utf8", cwd: work, stdio: ["ignore", "pipe", "ignore"]}));
    const size = (name) => (pack.files.find((file) => file.path === name) || {size: 0}).size;
    const runtime = [
        "dist/js-dos.js", "dist/js-dos.css", "dist/emulators/wdosbox.js",
        "dist/emulators/wdosbox.wasm"
    ].reduce((sum, name) => sum + size(name), 0);
    console.log(
        `\njs-dos ${pack.version}: package ${kb(pack.size)} packed, ${
            kb(pack.unpackedSize)} unpacked; ` +
        `the smallest runtime (js-dos.js, js-dos.css, wdosbox.js, wdosbox.wasm) ${kb(runtime)}`);
} catch (error) {
    console.log(`\njs-dos: could not read its npm package (${error.message.split("\n")[0]})`);
}
