#pragma once
// The mixer's voices played through Web Audio: a script processor on the
// page's main thread pulls stereo frames from the mixer as the frame loop
// does not run, so no lock is needed. Browsers start audio only after a
// gesture: the page resumes the context on the first touch or key.

#include "client/audio/audio_director.h"
#include "client/audio/voice_mixer.h"

namespace client {

class WebAudio final : public AudioOutput {
 public:
  explicit WebAudio(VoiceMixer& mixer);
  /// False when the browser offers no Web Audio (the game runs silent).
  bool open() const { return open_; }

 private:
  bool open_ = false;
};

}  // namespace client
