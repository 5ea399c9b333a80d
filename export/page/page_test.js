// The page of `velmor --export html` in a real browser: Debian's chromium,
// headless, driven over the DevTools protocol by puppeteer-core (which
// brings no browser of its own). Run as
//   node page_test.js VELMOR_BINARY EXAMPLES_DIR
// Without chromium or the npm packages (scripts/setup.sh installs both) it
// skips with status 77, unless VELMOR_REQUIRE_BROWSER is set.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {execFileSync} = require('node:child_process');

const CHROMIUM = '/usr/bin/chromium';
const [velmor, examples] = process.argv.slice(2);
let puppeteer = null;
try {
  puppeteer = require('puppeteer-core');
} catch (e) {
  // reported below
}
if (!puppeteer || !fs.existsSync(CHROMIUM)) {
  console.log((puppeteer ? CHROMIUM : 'puppeteer-core') +
              ' is not installed (scripts/setup.sh installs it): the page was not tested');
  process.exit(process.env.VELMOR_REQUIRE_BROWSER ? 1 : 77);
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'velmor-page-'));
process.on('exit', () => fs.rmSync(scratch, {recursive: true, force: true}));

// Writes `files` (name: text) into a folder of the scratch directory, dated
// back so that no source counts as changed by the analysis, and returns the
// page that `velmor --export html ARGS` writes there.
function exportPage(folder, files, args) {
  const dir = path.join(scratch, folder);
  fs.mkdirSync(dir);
  const past = new Date(Date.now() - 100000);
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), {recursive: true});
    fs.writeFileSync(path.join(dir, name), text);
    fs.utimesSync(path.join(dir, name), past, past);
  }
  const page = execFileSync(velmor, ['--export', 'html', ...args],
                            {cwd: dir, stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 1 << 28});
  const file = path.join(dir, 'page.html');
  fs.writeFileSync(file, page);
  return file;
}

let browser;
test.before(async () => {
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync',
                '--user-data-dir=' + fs.mkdtempSync(path.join(scratch, 'profile-'))];
  // Chromium's sandbox does not run as root; elsewhere it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({executablePath: CHROMIUM, headless: true, pipe: true, args});
});
test.after(async () => {
  if (browser) await browser.close();
});

// Opens `file` in a new tab; `requests` gathers every address it asks for.
async function openPage(file) {
  const page = await browser.newPage();
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto('file://' + file);
  await page.waitForSelector('body[data-ready="true"]');
  return {page, requests, errors};
}

const texts = (page, selector) =>
  page.$$eval(selector, (items) => items.map((e) => e.textContent));
const rowNames = (page) => texts(page, '#tree .row .name');
const selectedName = (page) => page.$eval('#tree .row.selected .name', (e) => e.textContent);

function examplesPage() {
  const files = {};
  for (const name of ['calc.c', 'lexer.c', 'parser.c', 'report.c', 'calc.h'])
    files[name] = fs.readFileSync(path.join(examples, name));
  return exportPage('examples', files, ['calc.c', 'lexer.c', 'parser.c', 'report.c']);
}

test('the outline opens on the root with its calls, and node by node', async () => {
  const {page, requests, errors} = await openPage(examplesPage());
  assert.deepEqual(await rowNames(page), ['main', 'read_line', 'parse_line', 'next', 'show_value',
                                          'next', 'error_count', 'error_count']);
  assert.deepEqual(await texts(page, '#tree .row .kind'), ['DEFN', 'GOTO', 'LABEL']);
  assert.equal(await page.$eval('#tree .row .where', (e) => e.textContent), 'calc.c:13');
  // Down twice to parse_line, Enter opens it, Left closes it again.
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.equal(await selectedName(page), 'parse_line');
  await page.keyboard.press('Enter');
  const opened = await rowNames(page);
  assert.deepEqual(opened.slice(3, 7), ['start_lexer', 'expression', 'peek_token', 'fail']);
  assert.ok(opened.length > 8);
  await page.keyboard.press('ArrowLeft');
  assert.equal((await rowNames(page)).length, 8);
  // Closing the root by its triangle takes the selection with it.
  await page.click('#tree .row .tog');
  assert.deepEqual(await rowNames(page), ['main']);
  assert.equal(await selectedName(page), 'main');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowDown');
  assert.equal(await selectedName(page), 'parse_line');
  // The selected call's source line with the lines around it.
  assert.match(await page.$eval('#source .here', (e) => e.textContent),
               /^23\s+value = parse_line\(line, &failed\);$/);
  assert.equal((await texts(page, '#source > span')).length, 7);
  assert.deepEqual(requests, ['file://' + path.join(scratch, 'examples', 'page.html')]);
  assert.deepEqual(errors, []);
  await page.close();
});

test('search finds a function as you type and shows the chain, callers and calls', async () => {
  const {page} = await openPage(path.join(scratch, 'examples', 'page.html'));
  await page.keyboard.press('/');
  await page.keyboard.type('fac');
  assert.deepEqual(await texts(page, '#results li'), ['factor  parser.c:69']);
  await page.keyboard.press('Enter');
  assert.equal(await selectedName(page), 'factor');
  // As F4 shows it: line, file, level and name from the root down, each
  // line being where the call stands.
  assert.deepEqual(await texts(page, '#chain li'),
                   ['13  calc.c  0  main', '23  calc.c  1  parse_line', '25  parser.c  2  expression',
                    '34  parser.c  3  term', '51  parser.c  4  factor']);
  // As F5 lists them: the functions whose body uses the name.
  assert.deepEqual(await texts(page, '#callers li'), ['term  parser.c:49', 'factor  parser.c:69']);
  assert.deepEqual(await texts(page, '#callees li'),
                   ['next_token', 'factor', 'expression', 'fail']);
  // A caller of the list leads to its node.
  await page.click('#callers li');
  assert.equal(await selectedName(page), 'term');
  // A function the tree does not reach is shown by its definition.
  await page.keyboard.press('/');
  await page.keyboard.type('summ');
  assert.deepEqual(await texts(page, '#results li'), ['summary  report.c:25  (not in the tree)']);
  await page.keyboard.press('Enter');
  assert.deepEqual(await texts(page, '#chain li'), ['not reached from main()']);
  assert.deepEqual(await texts(page, '#callees li'), ['PLURAL']);
  assert.equal(await page.$eval('#where', (e) => e.textContent), 'report.c, line 25');
  await page.close();
});

test('a hostile file name stays text', async () => {
  const img = '<img src=x onerror="window.pwned=1">.c';
  const script = 'x</script><script>window.pwned=2</script>.c';
  const file = exportPage('hostile', {
    [img]: 'int main(void)\n{\n  other();\n}\n',
    [script]: 'void other(void)\n{\n  leaf();\n}\n',
  }, [img, script, '/MANY']);
  const {page, errors} = await openPage(file);
  assert.equal(await page.evaluate(() => window.pwned), undefined);
  assert.equal(await page.$$eval('img', (e) => e.length), 0);
  assert.equal(await page.title(), 'main() in ' + img + ' - Logical Tree');
  assert.equal(await page.$eval('h1', (e) => e.textContent), 'Logical Tree of main() in ' + img);
  assert.deepEqual(await texts(page, '#tree .row .where'), [img + ':1', img + ':3']);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.equal(await selectedName(page), 'leaf');
  assert.equal(await page.$eval('#where', (e) => e.textContent), script + ', line 3');
  assert.deepEqual(errors, []);
  await page.close();
});
