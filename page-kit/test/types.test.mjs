// The kit's types under tsc --strict: the declarations and an example that
// uses every function pass; every deliberate misuse fails, each with its own
// error. TypeScript comes from page-kit/node_modules (scripts/install-deps.sh).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const kitDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const tscPath = path.join(kitDir, 'node_modules', 'typescript', 'bin', 'tsc');
const declarations = 'qelvo-page-kit.d.ts';
const example = path.join('examples', 'everything.ts');
const misuse = path.join('examples', 'misuse', 'misuse.ts');

const pinned = JSON.parse(readFileSync(path.join(kitDir, 'package.json'), 'utf8')).devDependencies
  .typescript;

function typescript() {
  assert.ok(
    existsSync(tscPath),
    `TypeScript is not installed in ${kitDir}/node_modules: run scripts/install-deps.sh`,
  );
  return createRequire(path.join(kitDir, 'package.json'))('typescript');
}

// tsc with the flags the page_kit_types test stands for; gives its exit
// status and its diagnostics, one per line.
function tsc(...files) {
  typescript();
  const args = [
    tscPath,
    '--strict',
    '--noEmit',
    '--pretty',
    'false',
    '--target',
    'es2022',
    '--module',
    'es2022',
    '--moduleResolution',
    'bundler',
    '--lib',
    'es2022,dom,dom.iterable',
    ...files,
  ];
  try {
    return { status: 0, output: execFileSync(process.execPath, args, { cwd: kitDir, encoding: 'utf8' }) };
  } catch (error) {
    if (typeof error.status !== 'number') throw error;
    return { status: error.status, output: String(error.stdout) + String(error.stderr) };
  }
}

test('TypeScript is the pinned version', () => {
  assert.equal(typescript().version, pinned);
});

test('the declarations and the example that uses every function pass tsc --strict --noEmit', () => {
  const { status, output } = tsc(declarations, example);
  assert.equal(output, '');
  assert.equal(status, 0);
});

test('the tour uses the kit as its declarations say (checkJs)', () => {
  const { status, output } = tsc('--allowJs', '--checkJs', declarations, path.join('tour', 'tour.js'));
  assert.equal(output, '');
  assert.equal(status, 0);
});

test('tsc rejects each deliberate misuse with its own error, and nothing else', () => {
  const lines = readFileSync(path.join(kitDir, misuse), 'utf8').split('\n');
  const expected = new Map(); // line number (1-based) → { code, what }
  lines.forEach((line, index) => {
    const marker = /^\s*\/\/ misuse: (.*) \((TS\d+)\)$/.exec(line);
    if (marker) expected.set(index + 2, { what: marker[1], code: marker[2] });
  });
  assert.ok(expected.size >= 10, 'the misuse file has its markers');

  const { status, output } = tsc(declarations, misuse);
  assert.notEqual(status, 0);
  const found = new Map(); // line → codes
  assert.doesNotMatch(output, /^error /m, 'tsc itself failed');
  for (const diagnostic of output.matchAll(/^(.*)\((\d+),\d+\): error (TS\d+):/gm)) {
    assert.equal(path.normalize(diagnostic[1]), misuse, `an error outside the misuse file: ${diagnostic[0]}`);
    const line = Number(diagnostic[2]);
    found.set(line, [...(found.get(line) || []), diagnostic[3]]);
  }
  for (const [line, { what, code }] of expected) {
    assert.deepEqual(found.get(line), [code], `line ${line}, ${what}:\n${output}`);
  }
  for (const line of found.keys()) {
    assert.ok(expected.has(line), `unexpected error on line ${line}:\n${output}`);
  }
});

// The groups of calls: objects of functions and the window class.
const GROUPS = ['app', 'shell', 'notification', 'QelvoWindow'];

// What the declarations export: values (each with its members when it is a
// group of calls) and types.
function declared() {
  const ts = typescript();
  const file = path.join(kitDir, declarations);
  const program = ts.createProgram([file], { strict: true, noEmit: true, types: [] });
  const checker = program.getTypeChecker();
  const values = new Map();
  const types = [];
  for (const symbol of checker.getExportsOfModule(checker.getSymbolAtLocation(program.getSourceFile(file)))) {
    if (!(symbol.flags & ts.SymbolFlags.Value)) {
      types.push(symbol.name);
      continue;
    }
    const declaration = symbol.declarations[0];
    let members = [];
    if (GROUPS.includes(symbol.name)) {
      const type = ts.isClassDeclaration(declaration)
        ? checker.getDeclaredTypeOfSymbol(symbol)
        : checker.getTypeOfSymbolAtLocation(symbol, declaration);
      members = checker
        .getPropertiesOfType(type)
        .filter((member) => checker.getTypeOfSymbolAtLocation(member, declaration).getCallSignatures().length > 0)
        .map((member) => member.name);
    }
    values.set(symbol.name, members);
  }
  return { values, types };
}

// Types a page names only when it writes its own helpers.
const HELPER_TYPES = ['EventHandler', 'EventPayload', 'ListenOptions', 'OpenWith', 'SystemEventPayloads', 'EventMap'];

test('the example uses every function and every constant of the kit', () => {
  const ts = typescript();
  const text = readFileSync(path.join(kitDir, example), 'utf8');
  const source = ts.createSourceFile(example, text, ts.ScriptTarget.ES2022, true);
  const used = new Set();
  (function visit(node) {
    if (ts.isIdentifier(node)) used.add(node.text);
    ts.forEachChild(node, visit);
  })(source);
  const { values, types } = declared();
  const missing = [];
  for (const [name, members] of values) {
    if (!used.has(name)) missing.push(name);
    for (const member of members) {
      if (!used.has(member)) missing.push(`${name}.${member}`);
    }
  }
  for (const name of types) {
    if (!used.has(name) && !HELPER_TYPES.includes(name)) missing.push(`type ${name}`);
  }
  assert.deepEqual(missing, []);
});

test('the module exports exactly what the declarations declare', async () => {
  const kit = await import(path.join(kitDir, 'qelvo-page-kit.js'));
  const { values } = declared();
  assert.deepEqual(Object.keys(kit).sort(), [...values.keys()].sort());
  for (const name of ['app', 'shell', 'notification']) {
    assert.deepEqual(Object.keys(kit[name]).sort(), [...values.get(name)].sort(), name);
  }
  assert.deepEqual(
    Object.getOwnPropertyNames(kit.QelvoWindow.prototype)
      .filter((name) => name !== 'constructor')
      .sort(),
    [...values.get('QelvoWindow')].sort(),
  );
  assert.equal(values.get('QelvoWindow').length, 20, 'the twenty Window queries');
  const ts = typescript();
  const program = ts.createProgram([path.join(kitDir, declarations)], { types: [] });
  const checker = program.getTypeChecker();
  const source = program.getSourceFile(path.join(kitDir, declarations));
  const systemEvent = checker
    .getExportsOfModule(checker.getSymbolAtLocation(source))
    .find((symbol) => symbol.name === 'SystemEvent');
  const declaredEvents = Object.fromEntries(
    checker
      .getPropertiesOfType(checker.getTypeOfSymbolAtLocation(systemEvent, systemEvent.declarations[0]))
      .map((member) => [
        member.name,
        checker.typeToString(checker.getTypeOfSymbolAtLocation(member, systemEvent.declarations[0])).slice(1, -1),
      ]),
  );
  assert.deepEqual({ ...kit.SystemEvent }, declaredEvents);
});
