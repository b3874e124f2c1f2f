// What every test file does around its tests: one browser per file, a fresh
// page per test, and a test skipped (never passed) when chromium cannot start.
'use strict';
const {before, after} = require('node:test');
const harness = require('./harness');

function withBrowser() {
  const state = {browser: null, reason: null, close: null};
  before(async () => {
    const launched = await harness.launch();
    state.browser = launched.browser || null;
    state.reason = launched.reason || null;
    state.close = launched.close || null;
  });
  after(async () => {
    if (state.close) await state.close();
  });
  // Opens a page for the test `t`, or marks it skipped; the page closes when the test ends.
  state.open = async (t, options) => {
    if (!state.browser) {
      t.skip(state.reason);
      return null;
    }
    const opened = await harness.openPage(state.browser, options);
    t.after(() => opened.close());
    return opened;
  };
  return state;
}

module.exports = {withBrowser};
