// Runs the page tests: installs the test's npm packages when they are missing
// (a fresh clone), then hands over to node's test runner. The exit code is the
// runner's, so ctest reads pass or fail from it.
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const dizin = dirname(fileURLToPath(import.meta.url));

if (!existsSync(join(dizin, "node_modules", "playwright-core"))) {
  const npm = spawnSync("npm", ["ci", "--no-audit", "--no-fund", "--loglevel=error"], {
    cwd: dizin,
    stdio: "inherit",
  });
  if (npm.status !== 0) {
    console.error("npm ci basarisiz");
    process.exit(1);
  }
}

const sonuc = spawnSync(process.execPath, ["--test", "--test-concurrency=1", join(dizin, "sayfa.test.mjs")], {
  cwd: dizin,
  stdio: "inherit",
});
process.exit(sonuc.status ?? 1);
