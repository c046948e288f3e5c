// Runs the conformance suite: installs the pinned npm clients when node_modules is missing or stale, starts a
// throw-away velico_backend (temp data folder, free port on 127.0.0.1), seeds fixture.sql, runs `node --test`
// on the *.test.mjs files and stops the back end.
//
//   node tests/conformance/run.mjs --backend build/bin/velico_backend [test files…]
import { spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync,
  writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { WORLD } from './lib/world.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const log = (line) => process.stdout.write(`[conformance] ${line}\n`);

function parseArgs(argv) {
  const out = { backend: process.env.VELICO_BACKEND_BIN, files: [] };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--backend') out.backend = argv[++i];
    else out.files.push(argv[i]);
  }
  if (!out.backend) throw new Error('usage: run.mjs --backend <velico_backend> [test files]');
  return out;
}

// npm ci when node_modules is missing or was installed from another lock file.
function ensureModules() {
  const lock = readFileSync(join(here, 'package-lock.json'));
  const hash = createHash('sha256').update(lock).digest('hex');
  const stamp = join(here, 'node_modules', '.velico-lock-sha256');
  if (existsSync(stamp) && readFileSync(stamp, 'utf8').trim() === hash) return;
  log('installing the npm clients (npm ci)');
  const r = spawnSync('npm', ['ci', '--no-audit', '--no-fund', '--loglevel=error'], { cwd: here, stdio: 'inherit' });
  if (r.status !== 0) throw new Error(`npm ci failed (${r.error ? r.error.message : `exit ${r.status}`})`);
  writeFileSync(stamp, hash + '\n');
}

// An initdb'd cluster made once per back-end binary under the temp folder (where the cluster's own user can
// reach it); each run copies it instead of running initdb again. Made aside and renamed into place, so a
// half-made template is never used.
function templateCluster(binary) {
  const root = join(tmpdir(), `velico-conformance-${createHash('sha1').update(binary).digest('hex').slice(0, 10)}`);
  const ready = join(root, 'template', 'pg', 'PG_VERSION');
  if (existsSync(ready)) return join(root, 'template', 'pg');
  mkdirSync(root, { recursive: true });
  chmodSync(root, 0o755);
  const making = join(root, `making-${process.pid}`);
  const r = spawnSync(binary, ['--init-only', '--data-dir', making], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`velico_backend --init-only failed: ${r.stdout}${r.stderr}`);
  try {
    renameSync(making, join(root, 'template'));
  } catch {
    rmSync(making, { recursive: true, force: true }); // another run made it meanwhile
  }
  return join(root, 'template', 'pg');
}

function psqlBinary() {
  for (const p of ['/usr/bin/psql', '/usr/lib/postgresql/15/bin/psql', '/usr/local/bin/psql']) if (existsSync(p)) return p;
  return 'psql';
}

function psql(conninfo, args) {
  const r = spawnSync(psqlBinary(), [conninfo, '-X', '-q', '-v', 'ON_ERROR_STOP=1', ...args], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`psql failed: ${r.stderr || r.error?.message}`);
  return r.stdout.trim();
}

function startBackend(binary, dataDir) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, ['--data-dir', dataDir, '--port', '0', '--pool-size', '4',
      '--pg-option', 'fsync=off', '--pg-option', 'synchronous_commit=off', '--pg-option', 'full_page_writes=off'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    const timer = setTimeout(() => reject(new Error(`velico_backend did not start: ${out}`)), 180000);
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+)\n/.exec(out);
      if (m) {
        clearTimeout(timer);
        child.stdout.removeAllListeners('data');
        child.stdout.resume();
        resolve({ child, port: Number(m[1]) });
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`velico_backend exited (${code}): ${out}`));
    });
  });
}

function stopBackend(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    const kill = setTimeout(() => child.kill('SIGKILL'), 30000);
    child.removeAllListeners('exit');
    child.on('exit', () => {
      clearTimeout(kill);
      resolve();
    });
    child.kill('SIGTERM');
  });
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  ensureModules();

  const dataDir = mkdtempSync(join(tmpdir(), 'velico-conformance-'));
  chmodSync(dataDir, 0o711); // the cluster's own user must pass through
  const copy = spawnSync('cp', ['-a', templateCluster(args.backend), join(dataDir, 'pg')], { encoding: 'utf8' });
  if (copy.status !== 0) throw new Error(`cannot copy the template cluster: ${copy.stderr}`);
  let backend;
  const cleanUp = () => {
    if (backend) backend.child.kill('SIGTERM');
  };
  process.on('exit', cleanUp);
  let status = 1;
  try {
    backend = await startBackend(args.backend, dataDir);
    const baseUrl = `http://127.0.0.1:${backend.port}`;
    log(`back end on ${baseUrl}`);
    const conninfo = readFileSync(join(dataDir, 'admin_conninfo'), 'utf8').trim();
    psql(conninfo, ['-f', join(here, 'fixture.sql')]);
    const token = (id) => psql(conninfo, ['-At', '-c', `SELECT private.mint_user_token('${id}')`]);

    const env = {
      ...process.env,
      VELICO_URL: baseUrl,
      VELICO_ANON_KEY: readFileSync(join(dataDir, 'anon_key'), 'utf8').trim(),
      VELICO_SERVICE_KEY: readFileSync(join(dataDir, 'service_key'), 'utf8').trim(),
      VELICO_ALICE_TOKEN: token(WORLD.alice),
      VELICO_BOB_TOKEN: token(WORLD.bob),
      VELICO_CAROL_TOKEN: token(WORLD.carol),
    };
    const files = args.files.length
      ? args.files
      : readdirSync(here).filter((f) => f.endsWith('.test.mjs')).sort().map((f) => join(here, f));
    // One file at a time: the files share the seeded rows, and some of them add rows of their own. Node's
    // built-in WebSocket (there by default from Node 22) needs a flag on Node 20.
    const builtinWebSocket = typeof globalThis.WebSocket === 'undefined' &&
      process.allowedNodeEnvironmentFlags.has('--experimental-websocket') ? ['--experimental-websocket'] : [];
    const r = spawnSync(process.execPath, [...builtinWebSocket, '--test', '--test-concurrency=1', ...files],
      { cwd: here, env, stdio: 'inherit' });
    status = r.status ?? 1;
  } finally {
    if (backend) await stopBackend(backend.child);
    backend = undefined;
    rmSync(dataDir, { recursive: true, force: true });
  }
  return status;
}

main().then((code) => process.exit(code), (e) => {
  process.stderr.write(`[conformance] ${e.stack || e}\n`);
  process.exit(1);
});
