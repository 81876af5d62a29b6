/*
 * Feeds the browser's audio callback from the voice mixer. The WebAudio constructor publishes the
 * mixer, reserves the block buffer and only then opens the context, because the callback reaches
 * both through file-wide variables. Each callback mixes one block into that shared buffer and
 * copies it out, so the returned pointer serves only until the next call.
 */
#include "client/web/web_audio.h"

#include <emscripten.h>

#include <vector>

#include "client/audio/synth.h"

namespace {

client::VoiceMixer* g_mixer = nullptr;
std::vector<float> g_block;

}  // namespace

// Called by the page's audio processor for `frames` stereo frames; returns
// where they are (interleaved).
extern "C" EMSCRIPTEN_KEEPALIVE float* haunted_mix(int frames) {
  if (g_mixer == nullptr || frames <= 0) return nullptr;
  // Two floats per frame: a 1024-frame block takes 2048, within the 4096 reserved up front, so
  // this resize does not reallocate.
  g_block.resize(static_cast<std::size_t>(frames) * 2);
  g_mixer->mix(g_block.data(), static_cast<std::size_t>(frames));
  return g_block.data();
}

namespace client {

namespace {

EM_JS(int, js_open_audio, (int rate), {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  var context = new Context({sampleRate : rate});
  var node = context.createScriptProcessor(1024, 0, 2);
  node.onaudioprocess = function(e) {
    var left = e.outputBuffer.getChannelData(0);
    var right = e.outputBuffer.getChannelData(1);
    // HEAPF32 is indexed in floats, so the byte address is divided by 4; a null result becomes 0
    // and ends the callback.
    var p = Module._haunted_mix(left.length) >> 2;
    if (!p) return;
    for (var i = 0; i < left.length; ++i) {
      left[i] = HEAPF32[p + 2 * i];
      right[i] = HEAPF32[p + 2 * i + 1];
    }
  };
  node.connect(context.destination);
  Module.hauntedAudio = context;
  var resume = function() { context.resume(); };
  [ "touchend", "mousedown", "keydown" ].forEach(function(t) { window.addEventListener(t, resume); });
  return 1;
});

}  // namespace

WebAudio::WebAudio(VoiceMixer& mixer) {
  g_mixer = &mixer;
  g_block.reserve(4096);
  open_ = js_open_audio(kSampleRate) != 0;
}

}  // namespace client
