// Runs before the game starts, in the page and under node.
//
// In the page: the command line comes from the query string (index.html?autoplay&seed=3 is
// --autoplay --seed 3), and the saved data folder /data lives in the browser's IndexedDB: it is
// read back before main() runs, and the game copies it out after every committed write
// (Module.propstormSyncSavedData) and when the page is hidden. Under node the data folder is
// in memory and the arguments are node's own.
var propstormInPage = typeof window === 'object' && typeof document === 'object';

if (propstormInPage) {
  Module['canvas'] = document.getElementById('canvas');
  var args = [];
  new URLSearchParams(window.location.search).forEach(function (value, key) {
    // A headless run would hold the page's only thread until it ends: the page has a window.
    if (key === 'headless') { console.warn('propstorm: ?headless is for node; the page plays in its window'); return; }
    args.push('--' + key);
    if (value !== '') args.push(value);
  });
  Module['arguments'] = args;
}

// Under node the program's files (the asset bundle, the worker script) are found beside
// propstorm.js, whatever the working directory.
if (!propstormInPage && typeof process === 'object' && typeof require === 'function' && typeof __dirname === 'string') {
  Module['locateFile'] = function (file) { return require('path').join(__dirname, file); };
}

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (!propstormInPage || typeof indexedDB === 'undefined') return;
  ENV['PROPSTORM_DATA_DIR'] = '/data';
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('saved-data');
  FS.syncfs(true, function (error) {
    if (error) console.error('propstorm: the saved data cannot be read from IndexedDB (' + error + '); starting fresh');
    removeRunDependency('saved-data');
  });
});

// Copies /data out to IndexedDB. Copies asked for while one runs are folded into one more
// afterwards, so the last write is always copied.
(function () {
  var running = false, again = false;
  Module['propstormSyncSavedData'] = function sync() {
    if (!propstormInPage || typeof indexedDB === 'undefined') return;
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (error) {
      running = false;
      if (error) console.error('propstorm: the saved data cannot be written to IndexedDB (' + error + ')');
      if (again) { again = false; sync(); }
    });
  };
})();

if (propstormInPage) {
  window.propstormStatus = function () {
    if (typeof _propstorm_status !== 'function' || !runtimeInitialized) return null;
    return JSON.parse(UTF8ToString(_propstorm_status()));
  };
}
