#pragma once
// A player's bug report from a phone: the run so far, recorded from the
// page's opening, handed to the browser as a download
// (haunted-YYYYmmdd-HHMMSS.hrec) that `haunted replay` reruns headlessly.

namespace client {

class WebApp;

/// Offers the run so far as a download; the page's `Module.hauntedRecording`
/// then says its name and size.
void offer_recording_download(WebApp& app);

}  // namespace client
