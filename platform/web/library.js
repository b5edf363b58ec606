// JavaScript the wasm links (cmake/Web.cmake passes it with --js-library).
mergeInto(LibraryManager.library, {
  // SDL2's browser audio calls these helpers of Emscripten's, which are only
  // included when something asks for them: autoResumeAudioContext resumes the
  // page's sound on the first tap or key (browsers allow none before a gesture).
  cd_web_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  cd_web_audio_helpers: function () {},
});
