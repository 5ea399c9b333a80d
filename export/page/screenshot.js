// Takes a picture of a page of `velmor --export html` after a search, in
// Debian's chromium, headless: for the README's pictures.
//   node screenshot.js PAGE.html NAME OUT.png [--hide-source]
// With --hide-source the panels are scrolled past the source lines and
// what still shows of them is covered, for a picture of a program whose
// lines are not ours to publish.
'use strict';
const puppeteer = require('puppeteer-core');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const [file, name, out, hide] = process.argv.slice(2);
(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'velmor-shot-'));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser =
      await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, pipe: true, args});
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 760});
  await page.goto('file://' + path.resolve(file));
  await page.waitForSelector('body[data-ready="true"]');
  console.log('ready after', await page.evaluate(() => document.body.dataset.readyMs), 'ms');
  await page.keyboard.press('/');
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
  if (hide === '--hide-source') {
    await page.evaluate(() => {
      const aside = document.querySelector('aside');
      const chain = document.querySelectorAll('aside section')[1];
      aside.scrollTop += chain.getBoundingClientRect().top - aside.getBoundingClientRect().top - 4;
      const box = document.getElementById('source').getBoundingClientRect();
      const top = Math.max(box.top, aside.getBoundingClientRect().top);
      if (box.bottom <= top) return;
      const cover = document.createElement('div');
      cover.textContent = '(the source lines shown here are left out of this picture)';
      Object.assign(cover.style, {
        position: 'fixed', left: box.left + 'px', top: top + 'px', width: box.width + 'px',
        height: box.bottom - top + 'px', background: '#eef0f3', color: '#667',
        font: 'italic 12px sans-serif', display: 'flex', alignItems: 'center',
        justifyContent: 'center'});
      document.body.append(cover);
    });
  }
  await page.screenshot({path: out});
  await browser.close();
  fs.rmSync(profile, {recursive: true, force: true});
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
