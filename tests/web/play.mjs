// The web build played in a headless Chromium, as a player on a phone plays it: touches only, at a
// phone's size in landscape. Splash, main menu, player selection, level selection and a hunt; one
// thumb looks while the other taps FIRE until a creature is down; then the page is reloaded and
// the profile must be as it was. Also: the page's load time, the frame rate of a hunt at 1280x720,
// the layout at 19.5:9 and 4:3, the back navigation, and no error in the browser's console.
// Timings are printed, not asserted: --bench measures them against their targets instead (the
// page loaded in under 5 s, a hunt at 1280x720 at 30 fps or more) and fails when one is missed.
//   node play.mjs --site DIR --npm DIR [--browser PATH] [--shots DIR] [--bench]
import { createRequire } from "node:module";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { startServer } from "./serve.mjs";

const arg = (name, def) => {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : def;
};
const site = arg("--site", "build-web/site");
const npmDir = path.resolve(arg("--npm", "build-web/npm"));
const browserPath = arg("--browser", "/usr/bin/chromium");
const shotsDir = arg("--shots", "");
const benchOnly = process.argv.includes("--bench");
const require = createRequire(path.join(npmDir, "package.json"));
const puppeteer = require("puppeteer-core");

const PHONE = { width: 844, height: 390 };   // 19.5:9 in landscape
const TABLET = { width: 1024, height: 768 }; // 4:3 in landscape
let passed = 0, failed = 0;
let failureShot = async () => {};
function check(ok, what, detail = "") {
  if (ok) passed++;
  else {
    failed++;
    failureShot();
  }
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? ": " + detail : ""}`);
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Loads the page (runs times, fresh each time) and a hunt at 1280x720; the median load time and
// the frame rates seen over eight seconds of the hunt.
async function measure(browser, base, consoleErrors, runs) {
  const loads = [];
  for (let i = 0; i < runs; i++) {
    const p = await browser.newPage();
    p.on("console", (m) => { if (isError(m)) consoleErrors.push(m.text()); });
    p.on("pageerror", (e) => consoleErrors.push(String(e)));
    await p.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
    const g = new Game(p, null);
    const t0 = Date.now();
    await p.goto(base + "?scene=KX_Gameplay", { waitUntil: "load" });
    await g.until(() => g.running(), 20000);
    loads.push(Date.now() - t0);
    if (i < runs - 1) {
      await p.close();
      continue;
    }
    await sleep(4000);
    const samples = [];
    for (let k = 0; k < 8; k++) {
      await sleep(1000);
      samples.push((await g.state()).fps || 0);
    }
    const s = await g.state();
    await p.close();
    return { loadMs: median(loads), fps: median(samples), samples, width: s.width, height: s.height };
  }
}

async function bench(browser, base, consoleErrors) {
  const m = await measure(browser, base, consoleErrors, 3);
  console.log(`page load (median of 3): ${m.loadMs} ms (target < 5000 ms)`);
  console.log(`hunt at ${m.width}x${m.height}, software WebGL: median ${m.fps.toFixed(1)} fps of ` +
              `[${m.samples.map((f) => f.toFixed(0)).join(" ")}] (target >= 30)`);
  check(m.loadMs < 5000, "the page loads in under 5 s", `${m.loadMs} ms`);
  check(m.width === 1280 && m.height === 720 && m.fps >= 30, "a hunt at 1280x720 runs at 30 fps or more",
        `${m.fps.toFixed(1)} fps`);
}

async function main() {
  const server = await startServer(site, 0);
  // The cross-promotion backend the game's scenes name (127.0.0.1:8765/promo/), with pictures and
  // links of the test's own.
  const here = path.dirname(new URL(import.meta.url).pathname);
  const promo = await startServer(path.join(here, "promo"), 8765, "127.0.0.1", { prefix: "/promo", cors: true })
    .catch((e) => { console.log(`note: the promotion stand-in cannot listen on 8765 (${e.code})`); return null; });
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), "kxhunt-chromium-"));
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
                "--autoplay-policy=no-user-gesture-required", "--disable-background-timer-throttling",
                "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: browserPath, headless: true, args,
                                           userDataDir: profileDir, protocolTimeout: 120000 });
  const consoleErrors = [];
  try {
    if (benchOnly) return await bench(browser, base, consoleErrors);
    const page = await browser.newPage();
    failureShot = () => page.screenshot({ path: path.join(os.tmpdir(), "kxhunt-web-failure.png") }).catch(() => {});
    page.on("console", (m) => { if (isError(m)) consoleErrors.push(m.text()); });
    page.on("pageerror", (e) => consoleErrors.push(String(e)));
    await page.setViewport({ ...PHONE, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    const cdp = await page.createCDPSession();
    const game = new Game(page, cdp);

    // ---- load
    const t0 = Date.now();
    await page.goto(base, { waitUntil: "load" });
    const started = await game.until(() => game.running(), 20000);
    const loadMs = Date.now() - t0;
    console.log(`page load to the first frames: ${loadMs} ms`);
    check(started, "the page loads and draws its first frames", `${loadMs} ms`);
    if (!started) return;
    const first = await game.state();
    check(first.scene === "KX_Splash", "the splash comes first", first.scene);
    check(first.quality === "Low" && ["", "Low"].includes(first.qualityChoice), "a fresh profile plays at Low quality",
          `${first.quality}/${first.qualityChoice || "not chosen yet"}`);
    check(first.memoryMB > 0, "the browser's device memory reaches the memory gate", `${first.memoryMB} MB`);

    // ---- menus, by touch
    check(await game.untilScene("KX_MainMenu", 20000), "the splash leads to the main menu");
    const toShowroom = await game.tapUntil("/MenuCanvas/Play", () => game.isScene("KX_PlayerSelection"));
    check(await game.fullscreenAsked(), "the first touch asks for full screen and landscape");
    check(toShowroom, "Play opens the player selection");
    await sleep(800);
    check(await game.tapUntil("/SelectionCanvas/SelectionUI/Play", () => game.isScene("KX_LevelSelection")),
          "the showroom leads to the level selection");
    await sleep(800);
    await game.tapUntil("/LevelCanvas/ModeSelection/Forest",
                        async () => (await game.rect("/LevelCanvas/ForestLevels")).active);
    await game.tapUntil("/LevelCanvas/ForestLevels/LevelsPanel/1",
                        async () => (await game.rect("/LevelCanvas/LoadingScreen")).active);
    await game.until(async () => (await game.rect("/LevelCanvas/LoadingScreen/Continue")).interactable, 20000);
    await game.tapUntil("/LevelCanvas/LoadingScreen/Continue", () => game.isScene("KX_Gameplay"));
    const inHunt = await game.until(async () => {
      const s = await game.state();
      return s.scene === "KX_Gameplay" && (await game.rect("/Levels/Level1")).active;
    }, 20000);
    check(inHunt, "level 1 of the forest starts a hunt");
    if (!inHunt) return;
    const before = await game.state();

    // ---- layout: the hunt's buttons inside the screen at 19.5:9 and 4:3
    for (const [name, size] of [["19.5:9", PHONE], ["4:3", TABLET]]) {
      await page.setViewport({ ...size, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
      await sleep(400);
      const inside = [];
      for (const b of ["/HUD/Fire", "/HUD/Scope", "/HUD/Pause", "/HUD/Coins"]) {
        const r = await game.rect(b);
        const css = await game.toCss(r);
        inside.push(r.active && css.x - css.w / 2 >= 0 && css.y - css.h / 2 >= 0 &&
                    css.x + css.w / 2 <= size.width + 0.5 && css.y + css.h / 2 <= size.height + 0.5);
      }
      check(inside.every(Boolean), `FIRE, SCOPE, pause and coins fit the screen at ${name}`, inside.join(","));
    }
    await page.setViewport({ ...PHONE, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    await sleep(400);
    // The objective comes up first and holds the hunt until it is read.
    await game.until(async () => {
      await game.dismissObjective();
      return !(await game.rect("/HUD/Objective")).active;
    }, 20000);
    await sleep(500);

    // ---- one thumb looks, the other fires, until a creature is down
    const look = await game.lookOnce(120, 0);
    await sleep(500);
    if (shotsDir) {
      fs.mkdirSync(shotsDir, { recursive: true });
      await page.screenshot({ path: path.join(shotsDir, "kx_web_phone.png") });
      console.log(`screenshot ${path.join(shotsDir, "kx_web_phone.png")}`);
    }

    check(Math.abs(look) > 5, "a drag on the view turns it", `${look.toFixed(1)} degrees`);
    const hunt = await game.hunt(180000);
    check(hunt.shots > 0, "FIRE, tapped while the other thumb holds the view, shoots", `${hunt.shots} shots`);
    check(hunt.kills > 0, "a creature goes down", `${hunt.kills} down after ${hunt.shots} shots`);
    const fpsSeen = hunt.fps.filter((f) => f > 0);
    console.log(`fps seen at ${PHONE.width}x${PHONE.height} during the hunt: median ${median(fpsSeen).toFixed(1)}` +
                ` (min ${Math.min(...fpsSeen).toFixed(1)})`);

    // ---- the level won: coins and the next level, then the profile after a reload
    const won = hunt.won || await game.until(async () => (await game.rect("/Dialogs/LevelComplete")).active, 10000);
    const after = await game.state();
    check(won && after.coins > before.coins && after.level >= 2, "the won level pays coins and opens level 2",
          `coins ${before.coins} -> ${after.coins}, level ${before.level} -> ${after.level}`);
    await game.until(() => page.evaluate(() => window.kx.persistIdle()), 10000);
    await page.reload({ waitUntil: "load" });
    await game.until(() => game.running(), 20000);
    const reloaded = await game.state();
    check(reloaded.coins === after.coins && reloaded.level === after.level,
          "after a reload the profile is as it was", `coins ${reloaded.coins}, level ${reloaded.level}`);

    // ---- back navigation: the page's back is the phone's back key (the main menu asks to quit)
    await game.untilScene("KX_MainMenu", 20000);
    await sleep(1000);
    await game.waitForAds();
    await page.goBack().catch(() => {});
    const asked = await game.until(async () => (await game.rect("/MenuCanvas/ExitDialog")).active, 5000);
    check(asked && page.url().startsWith(base), "the page's back navigation is the game's back key",
          asked ? "the exit dialog opened" : "no exit dialog");
    if (asked) await game.tap("/MenuCanvas/ExitDialog/Window/No");
    check(!(await game.rect("/MenuCanvas/ExitDialog")).active && (await game.state()).scene === "KX_MainMenu",
          "staying keeps the game running");

    // ---- the frame rate of a hunt at 1280x720 in software WebGL, for the record
    await page.close();
    const m = await measure(browser, base, consoleErrors, 1);
    console.log(`fps at 1280x720 in a hunt (software WebGL): median ${m.fps.toFixed(1)} of [${m.samples.map((f) => f.toFixed(0)).join(" ")}]`);
  } finally {
    check(consoleErrors.length === 0, "no error in the browser's console", consoleErrors.slice(0, 5).join(" | "));
    await browser.close().catch(() => {});
    server.close();
    if (promo) promo.close();
    fs.rmSync(profileDir, { recursive: true, force: true });
    console.log(`${passed} passed, ${failed} failed`);
    process.exitCode = failed === 0 && passed > 0 ? 0 : 1;
  }
}

// Console errors, and the warnings WebGL gives for a call the renderer got wrong (the page does
// not ask the GPU for its error state every frame, so this is where such faults show).
function isError(m) {
  return m.type() === "error" || (m.type() === "warning" && /^WebGL: /.test(m.text()));
}

function median(a) {
  if (!a.length) return 0;
  const s = [...a].sort((x, y) => x - y);
  return s[Math.floor(s.length / 2)];
}

// The page as the test sees it: the game's state through window.kx, touches through the
// browser's own touch events (several fingers at once).
class Game {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
  }
  async query(what) {
    return this.page.evaluate((w) => (window.kx ? window.kx.query(w) : null), what).catch(() => null);
  }
  async state() { return (await this.query("state")) || {}; }
  async running() {
    const s = await this.query("state");
    return !!(s && s.started && s.frames > 2);
  }
  async rect(p) { return (await this.query("rect:" + p)) || {}; }
  async until(fn, ms) {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      try {
        if (await fn()) return true;
      } catch {}
      await sleep(150);
    }
    return false;
  }
  // Waits for a scene, closing the ads that come up meanwhile (they come between screens).
  async untilScene(name, ms) {
    return this.until(async () => {
      await this.closeAd();
      return (await this.query("state"))?.scene === name;
    }, ms);
  }
  async isScene(name) { return (await this.query("state"))?.scene === name; }
  // A player taps again when an ad that came up took the first tap.
  async tapUntil(p, done, tries = 3) {
    for (let i = 0; i < tries; i++) {
      await this.tap(p).catch(() => {});
      if (await this.until(async () => {
        await this.closeAd();
        return done();
      }, 8000)) return true;
    }
    return false;
  }
  async closeAd() {
    const s = await this.query("state");
    if (!s || !s.adModal || !s.adClose) return false;
    const c = await this.toCss(s.adClose);
    await this.touch("touchStart", [{ x: c.x, y: c.y, id: 9 }]);
    await sleep(60);
    await this.touch("touchEnd", []);
    this.adsClosed = (this.adsClosed || 0) + 1;
    await sleep(300);
    return true;
  }
  // Game pixels (drawable, top-left origin) to the page's CSS pixels.
  async toCss(r) {
    const box = await this.page.evaluate(() => {
      const c = document.getElementById("canvas").getBoundingClientRect();
      return { x: c.left, y: c.top, w: c.width, h: c.height, cw: document.getElementById("canvas").width,
               ch: document.getElementById("canvas").height };
    });
    const sx = box.w / box.cw, sy = box.h / box.ch;
    return { x: box.x + r.x * sx, y: box.y + r.y * sy, w: r.w * sx, h: r.h * sy };
  }
  async fullscreenAsked() { return this.page.evaluate(() => !!window.kxFullscreenAsked); }
  // A full-screen ad is closed as a player closes it: a tap on its close button.
  async waitForAds() {
    const end = Date.now() + 20000;
    while (Date.now() < end) {
      if (await this.closeAd()) continue;
      if (!(await this.rect("/adsManager/AdCanvas")).active) return;
      await sleep(150);
    }
  }
  async touch(type, points) {
    if (this.cdp) {
      await this.cdp.send("Input.dispatchTouchEvent", {
        type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 8, radiusY: 8, force: 1 })),
      });
    }
  }
  async tap(p) {
    await this.waitForAds();
    const ok = await this.until(async () => (await this.rect(p)).interactable, 10000);
    if (!ok) throw new Error("no button to tap at " + p);
    const c = await this.toCss(await this.rect(p));
    await this.touch("touchStart", [{ x: c.x, y: c.y, id: 1 }]);
    await sleep(80);
    await this.touch("touchEnd", []);
    await sleep(250);
  }
  async dismissObjective() {
    if ((await this.rect("/HUD/Objective/Ok")).interactable) await this.tap("/HUD/Objective/Ok");
  }
  // A drag on the view by (dx, dy) CSS pixels; answers how far the view turned (degrees of yaw).
  async lookOnce(dx, dy) {
    const s0 = await this.query("state");
    const start = { x: PHONE.width * 0.3, y: PHONE.height * 0.55, id: 1 };
    await this.touch("touchStart", [start]);
    for (let i = 1; i <= 8; i++) {
      await this.touch("touchMove", [{ ...start, x: start.x + (dx * i) / 8, y: start.y + (dy * i) / 8 }]);
      await sleep(30);
    }
    await this.touch("touchEnd", []);
    await sleep(200);
    const s1 = await this.query("state");
    if (!s0.view || !s1.view) return 0;  // no player camera right now (a cut scene)
    let d = s1.view.yaw - s0.view.yaw;
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
  }
  // Aims with a look thumb held on the view, taps FIRE with a second finger while the first
  // stays down, and goes on until the level is won or the time runs out.
  async hunt(ms) {
    const end = Date.now() + ms;
    const fps = [];
    let shots = 0, won = false;
    const size = PHONE;
    const crossX = size.width / 2, crossY = size.height / 2;
    const kills = async () => ((await this.query("state")).hunt || {}).kills || 0;
    const killsBefore = await kills();
    const shotsAtStart = (await this.query("state")).shotsFired || 0;
    while (Date.now() < end && !won) {
      await this.waitForAds();
      if ((await this.rect("/Dialogs/LevelComplete")).active) { won = true; break; }
      await this.dismissObjective();
      const all = (await this.query("creatures")).filter((c) => c.ahead && c.distance < 150);
      if (!all.length) {
        await this.lookOnce(160, 0);  // turn until something comes into view
        continue;
      }
      all.sort((a, b) => a.distance - b.distance);
      let look = { x: size.width * 0.3, y: size.height * 0.6, id: 1 };
      await this.touch("touchStart", [look]);
      let aimed = false;
      for (let step = 0; step < 60 && Date.now() < end; step++) {
        const t = (await this.query("creatures")).find((c) => c.id === all[0].id);
        if (!t || !t.ahead) break;
        const c = await this.toCss(t);
        const ox = c.x - crossX, oy = c.y - crossY;
        if (Math.abs(ox) < 5 && Math.abs(oy) < 5) { aimed = true; break; }
        const gain = 0.7;
        const mx = Math.max(-60, Math.min(60, ox * gain)), my = Math.max(-40, Math.min(40, oy * gain));
        // Keep the look thumb on the view's left side; lift and put it back when it runs out.
        if (look.x + mx < 20 || look.x + mx > size.width * 0.55 || look.y + my < 20 || look.y + my > size.height - 20) {
          await this.touch("touchEnd", []);
          look = { x: size.width * 0.3, y: size.height * 0.6, id: 1 };
          await this.touch("touchStart", [look]);
        }
        look = { ...look, x: look.x + mx, y: look.y + my };
        await this.touch("touchMove", [look]);
        await sleep(40);
      }
      if (aimed) {
        const fire = await this.toCss(await this.rect("/HUD/Fire"));
        // The second finger lands on FIRE and lifts while the look thumb stays down.
        await this.touch("touchStart", [look, { x: fire.x, y: fire.y, id: 2 }]);
        await sleep(60);
        await this.touch("touchMove", [look]);
        await sleep(150);
        fps.push((await this.query("state")).fps);
        await sleep(600);  // the bullet's flight and the bolt
      }
      await this.touch("touchEnd", []);
      fps.push((await this.query("state")).fps);
    }
    shots = ((await this.query("state")).shotsFired || 0) - shotsAtStart;
    return { shots, kills: (await kills()) - killsBefore, won, fps };
  }
}

main().catch((e) => {
  console.log("FAIL the browser test stopped: " + (e && e.stack ? e.stack : e));
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exitCode = 1;
});
