// Runs inside the game's module before main: the player's folders kept in IndexedDB,
// the score server the page came from, and the language and the replay the page was
// asked for. What it shares with the page: media/Platform/PageBridge.h lists every name.
Module.preRun = Module.preRun || [];
Module.preRun.push(() => {
  const game = '/game';
  const player = [game + '/Data/Save', game + '/Data/Replays'];
  FS.mkdirTree(game + '/Data');
  for (const folder of player) {
    FS.mkdirTree(folder);
    FS.mount(IDBFS, {}, folder);
  }
  FS.chdir(game);
  // Results and replays go back to the server the page came from, by its scheme.
  FS.writeFile(game + '/Data/ScoreServer.txt', location.origin + '\n');

  Module.sprayrushArgs = [];
  addRunDependency('sprayrush-files');
  const steps = [new Promise((done) => FS.syncfs(true, (error) => {
    if (error) console.error('the saves cannot be read from IndexedDB', error);
    done();
  }))];
  const watch = (bytes) => {
    FS.writeFile('/tmp/watch.replay', bytes);
    Module.sprayrushArgs.push('--replay', '/tmp/watch.replay');
  };
  const query = new URLSearchParams(location.search);
  // As the main menu's switch: the game speaks it from now on.
  const language = query.get('lang');
  if (['en', 'ru'].includes(language)) Module.sprayrushArgs.push('--language', language);
  const id = query.get('replay');
  if (id !== null && /^[0-9]+$/.test(id)) {
    steps.push(fetch('/replays?id=' + id, {cache: 'no-store'})
      .then((answer) => {
        if (!answer.ok) throw new Error('the server answered ' + answer.status);
        return answer.arrayBuffer();
      })
      .then((bytes) => watch(new Uint8Array(bytes)))
      .catch((error) => {
        if (Module.sprayrushNoReplay) Module.sprayrushNoReplay(id, error.message);
        else err('replay ' + id + ' could not be loaded from the server: ' + error.message);
      }));
  } else if (query.has('watch')) {
    // A replay file the player opened, handed over by the page before it reloaded.
    const kept = sessionStorage.getItem('sprayrush-watch');
    sessionStorage.removeItem('sprayrush-watch');
    if (kept) watch(Uint8Array.from(atob(kept), (c) => c.charCodeAt(0)));
  }
  Promise.all(steps).then(() => removeRunDependency('sprayrush-files'));
});
Module.postRun = Module.postRun || [];
Module.postRun.push(() => Module.callMain(Module.sprayrushArgs));
