// One browser of each engine behind the same few calls, for the checks
// every engine must pass: Chromium (playwright-core), Firefox ESR
// (puppeteer-core over WebDriver BiDi) and WebKitGTK (WebKitWebDriver under
// xvfb-run, through the small WebDriver client below). None downloads a
// browser.
//
//   const browser = await launchEngine("firefox", {wasm: false});
//   await browser.goto(url);
//   await browser.evaluate("(a, b) => a + b", 1, 2);   // runs in the page
//   await browser.press("PageDown");                    // a KeyboardEvent.key
//   await browser.screenshot(file);
//   await browser.close();
import {execFileSync, spawn} from "node:child_process";
import fs from "node:fs";
import path from "node:path";

// The folder of the npm packages, which the build installs into itself
// (tests/CMakeLists.txt) and ctest names in SELFDOC_NODE_MODULES.
export function nodeModules() {
    const folder = process.env.SELFDOC_NODE_MODULES;
    if (!folder) throw new Error("SELFDOC_NODE_MODULES names no folder of npm packages: run the test through ctest");
    return folder;
}
// The window every engine gets: room for the largest size checked.
export const WINDOW = {width: 1940, height: 1100};

const which = (program) =>
    execFileSync("sh", ["-c", `command -v ${program} || true`], {encoding: "utf8"}).trim();
const isRoot = () => process.getuid && process.getuid() === 0;

// The program each engine needs, or why it is missing.
export function engineMissing(name) {
    const needs = {
        chromium: ["chromium"],
        firefox: ["firefox-esr"],
        webkit: ["xvfb-run", "/usr/bin/WebKitWebDriver"],
    }[name];
    for (const program of needs)
        if (!(program.startsWith("/") ? fs.existsSync(program) : which(program)))
            return `${program} is missing: run scripts/install-deps`;
    return null;
}

// The script `source` (a function's text) called with `args` in the page,
// as one expression.
const call = (source, args) => `(${source})(...${JSON.stringify(args)})`;

async function chromium() {
    const playwright = await import(path.join(nodeModules(), "playwright-core/index.mjs"));
    // Scrollbars drawn as on a desktop: Playwright hides them by default.
    const browser = await playwright.chromium.launch({
        executablePath: which("chromium"),
        args: isRoot() ? ["--no-sandbox"] : [],
        ignoreDefaultArgs: ["--hide-scrollbars"],
    });
    const context = await browser.newContext({viewport: WINDOW});
    const page = await context.newPage();
    return {
        goto: (url) => page.goto(url),
        evaluate: (source, ...args) => page.evaluate(call(source, args)),
        press: (key) => page.keyboard.press(key === " " ? "Space" : key),
        screenshot: (file) => page.screenshot({path: file}),
        close: () => browser.close(),
    };
}

async function firefox({wasm = true} = {}) {
    const {default: puppeteer} =
        await import(path.join(nodeModules(), "puppeteer-core/lib/esm/puppeteer/puppeteer-core.js"));
    const browser = await puppeteer.launch({
        browser: "firefox",
        executablePath: which("firefox-esr"),
        headless: true,
        extraPrefsFirefox: wasm ? {} : {"javascript.options.wasm": false},
    });
    const page = await browser.newPage();
    await page.setViewport(WINDOW);
    return {
        goto: (url) => page.goto(url),
        evaluate: (source, ...args) => page.evaluate(call(source, args)),
        press: (key) => page.keyboard.press(key),
        screenshot: (file) => page.screenshot({path: file}),
        close: () => browser.close(),
    };
}

// WebDriver's codes of the keys that type no character.
const WEBDRIVER_KEYS = {
    Escape: "\uE00C", Enter: "\uE007", Backspace: "\uE003", Tab: "\uE004",
    PageUp: "\uE00E", PageDown: "\uE00F", End: "\uE010", Home: "\uE011",
    ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014", ArrowDown: "\uE015",
    Insert: "\uE016", Delete: "\uE017",
    ...Object.fromEntries(Array.from({length: 12}, (_, i) => [`F${i + 1}`, String.fromCharCode(0xE031 + i)])),
};

async function webkit() {
    const port = 20000 + (process.pid % 20000);
    // Its own process group, so that the X server goes with it.
    const driver = spawn(
        "xvfb-run",
        ["-a", "-s", `-screen 0 ${WINDOW.width + 200}x${WINDOW.height + 200}x24`,
         "/usr/bin/WebKitWebDriver", `--port=${port}`],
        {stdio: "ignore", detached: true});
    const stop = () => {
        try {
            process.kill(-driver.pid);
        } catch {
            // already gone
        }
    };
    process.on("exit", stop);
    const request = async (method, where, body) => {
        const response = await fetch(`http://127.0.0.1:${port}${where}`, {
            method,
            headers: {"Content-Type": "application/json"},
            body: body === undefined ? undefined : JSON.stringify(body),
        });
        const answer = await response.json();
        if (!response.ok) throw new Error(`WebDriver ${where}: ${JSON.stringify(answer.value)}`);
        return answer.value;
    };
    for (let tries = 0;; ++tries) {
        try {
            await request("GET", "/status");
            break;
        } catch (error) {
            if (tries > 100) throw error;
            await new Promise((resolve) => setTimeout(resolve, 100));
        }
    }
    const session = await request("POST", "/session", {capabilities: {alwaysMatch: {}}});
    const at = `/session/${session.sessionId}`;
    await request("POST", `${at}/window/rect`, WINDOW);
    return {
        goto: (url) => request("POST", `${at}/url`, {url}),
        async evaluate(source, ...args) {
            const answer = await request("POST", `${at}/execute/async`, {
                script: `const done = arguments[arguments.length - 1];
                    Promise.resolve().then(() => ${call(source, args)})
                        .then((value) => done({value}), (error) => done({error: String(error)}));`,
                args: [],
            });
            if (answer.error) throw new Error(answer.error);
            return answer.value;
        },
        press: (key) => {
            const value = WEBDRIVER_KEYS[key] || key;
            return request("POST", `${at}/actions`, {
                actions: [{
                    type: "key",
                    id: "keyboard",
                    actions: [{type: "keyDown", value}, {type: "keyUp", value}],
                }],
            });
        },
        async screenshot(file) {
            fs.writeFileSync(file, Buffer.from(await request("GET", `${at}/screenshot`), "base64"));
        },
        async close() {
            await request("DELETE", at).catch(() => {});
            stop();
        },
    };
}

export function launchEngine(name, options) {
    return {chromium, firefox, webkit}[name](options);
}
