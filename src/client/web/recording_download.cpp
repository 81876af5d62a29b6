#include "client/web/recording_download.h"

#include <emscripten.h>

#include <string>

#include "app/run_recorder.h"
#include "client/web/web_app.h"

namespace client {

namespace {

// A link to a Blob of the bytes, clicked: the browser saves it (or asks
// where), as it would any download.
// clang-format off
EM_JS(void, js_offer_download, (const char* data, int size, const char* name), {
  var bytes = HEAPU8.slice(data, data + size);
  var file = UTF8ToString(name);
  var link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], {type: "application/octet-stream"}));
  link.download = file;
  document.body.appendChild(link);
  link.click();
  document.body.removeChild(link);
  setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
  Module.hauntedRecording = {name: file, bytes: size};
});
// clang-format on

}  // namespace

void offer_recording_download(WebApp& app) {
  const std::string bytes = app.recording_bytes();
  js_offer_download(bytes.data(), static_cast<int>(bytes.size()), app::saved_run_name().c_str());
}

}  // namespace client
