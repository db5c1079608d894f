// node dosbox_x_run.js MODULES DRIVE MACHINE CPUTYPE SECONDS
//
// Runs DRIVE\RUN.BAT in DOSBox-X, the WebAssembly build of the npm package `emulators`
// (found under MODULES, its node_modules folder), headless: no window, no sound, no
// terminal. The files below the folder DRIVE are drive C:; the batch file runs with
// C:\ current, on a MACHINE (svga_s3, hercules, ...) with a CPUTYPE (8086, 80186, 286,
// 386, 486, ...). When the batch file has ended, every file of drive C: is written back
// below DRIVE, and the program exits with 0; 1 when the batch file has not ended within
// SECONDS, 2 on a wrong call or any other failure, 3 when the emulator itself crashed (a
// WebAssembly trap, which this build of DOSBox-X now and then meets in a run of a 386
// program: the caller may run it again, from the same files, since nothing was written
// back). What the emulator prints goes to standard error.
"use strict";
const fs = require("fs");
const path = require("path");

const [modules, drive, machine, cputype, seconds] = process.argv.slice(2);
if (!modules || !drive || !machine || !cputype || !seconds) {
  process.stderr.write("usage: node dosbox_x_run.js MODULES DRIVE MACHINE CPUTYPE SECONDS\n");
  process.exit(2);
}

// The package sets its API on the global object.
require(path.join(modules, "emulators"));
const emulators = globalThis.emulators;
emulators.pathPrefix = path.join(modules, "emulators", "dist") + "/";

// What the emulator prints once the batch file has ended. Its console output is watched
// for it: the files of drive C: are asked for only once the emulator is paused (asked for
// while it runs, they may crash it).
const done_marker = "RUN-BAT-ENDED";

function files_below(dir, prefix = "") {
  const out = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const relative = prefix + entry.name;
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) {
      out.push(...files_below(full, relative + "/"));
    } else if (entry.isFile()) {
      out.push({ path: relative, contents: new Uint8Array(fs.readFileSync(full)) });
    }
  }
  return out;
}

// The files of a tree from fsTree, as paths below its root; the emulator's own
// configuration (.jsdos) left out.
function tree_files(node, prefix = "") {
  if (node.nodes === null) return [prefix.slice(0, -1)];
  const out = [];
  for (const child of node.nodes) {
    if (prefix === "" && child.name === ".jsdos") continue;
    out.push(...tree_files(child, prefix + child.name + "/"));
  }
  return out;
}

const conf = [
  "[sdl]", "output=surface",
  "[dosbox]", `machine=${machine}`,
  "[cpu]", "core=normal", `cputype=${cputype}`, "cycles=max",
  "[mixer]", "nosound=true",
  "[autoexec]", "mount c .", "c:", "call C:\\RUN.BAT", "@echo off", `echo ${done_marker}`, "",
].join("\n");

async function main() {
  const batch = fs.readFileSync(path.join(drive, "RUN.BAT"));
  if (batch.includes(done_marker)) throw new Error("RUN.BAT names the end marker");
  const ci = await emulators.dosboxXNode([
    ...files_below(drive),
    { dosboxConf: conf, jsdosConf: { version: emulators.version } },
  ]);
  let console_text = "";
  let ended;
  const end = new Promise((resolve) => { ended = resolve; });
  ci.events().onStdout((text) => {
    process.stderr.write(text);
    console_text = (console_text + text).slice(-200);
    if (console_text.includes(done_marker)) ended(true);
  });
  const timer = setTimeout(() => ended(false), Number(seconds) * 1000);
  if (!(await end)) {
    process.stderr.write(`dosbox_x_run: the batch file did not end within ${seconds} s\n`);
    process.exit(1);
  }
  clearTimeout(timer);
  ci.pause();
  for (const file of tree_files(await ci.fsTree())) {
    const target = path.join(drive, file);
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.writeFileSync(target, await ci.fsReadFile(file));
  }
  process.exit(0);
}

process.on("uncaughtException", (error) => {
  process.stderr.write(`dosbox_x_run: the emulator crashed: ${error && error.stack ? error.stack : error}\n`);
  process.exit(error instanceof WebAssembly.RuntimeError ? 3 : 2);
});

main().catch((error) => {
  process.stderr.write(`dosbox_x_run: ${error && error.stack ? error.stack : error}\n`);
  process.exit(2);
});
