// The medians of Lighthouse's runs (bench/web/lighthouse.sh), printed as a Markdown table and,
// given docs/web.md, written there between its lighthouse marks.
// Usage: node lighthouse_medians.js REPORT_DIR RUNS [DOCS_FILE]
'use strict';
const fs = require('fs');
const path = require('path');

const [dir, runs, docs] = process.argv.slice(2);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const rows = [];
for (const form of ['mobile', 'desktop']) {
  const reports = [];
  for (let i = 1; i <= Number(runs); ++i) {
    reports.push(JSON.parse(fs.readFileSync(path.join(dir, form + '-' + i + '.json'), 'utf8')));
  }
  const score = (category) => median(reports.map((r) => r.categories[category].score));
  const audit = (id) => median(reports.map((r) => r.audits[id].numericValue));
  const seconds = (ms) => (ms / 1000).toFixed(2) + ' s';
  rows.push([form, score('performance').toFixed(2), seconds(audit('first-contentful-paint')),
    seconds(audit('largest-contentful-paint')), Math.round(audit('total-blocking-time')) + ' ms',
    audit('cumulative-layout-shift').toFixed(3), seconds(audit('bootup-time')),
    score('accessibility').toFixed(2), score('best-practices').toFixed(2)]);
}
const version = JSON.parse(fs.readFileSync(path.join(dir, 'mobile-1.json'), 'utf8')).lighthouseVersion;
const table = [
  '| Lighthouse ' + version + ', medians of ' + runs + ' | performance | First Contentful Paint | ' +
    'Largest Contentful Paint | Total Blocking Time | Cumulative Layout Shift | JavaScript boot-up | ' +
    'accessibility | best practices |',
  '|---|---|---|---|---|---|---|---|---|',
  ...rows.map((r) => '| ' + r.join(' | ') + ' |'),
].join('\n');
console.log(table);
if (docs) {
  const text = fs.readFileSync(docs, 'utf8');
  const start = '<!-- lighthouse -->';
  const end = '<!-- /lighthouse -->';
  const a = text.indexOf(start);
  const b = text.indexOf(end);
  if (a < 0 || b < a) throw new Error(docs + ' has no ' + start + ' ... ' + end + ' marks');
  fs.writeFileSync(docs, text.slice(0, a + start.length) + '\n' + table + '\n' + text.slice(b));
  console.log('written into ' + docs);
}
