/*
 * Turns what the audio sources report into mixer calls by comparing each frame with what was
 * remembered of the last. prepare() fills the sound and count maps for a scene, and update() then
 * matches the snapshot's sources to the tracked ones by address. That address is also the owner
 * given to the mixer, so it is the handle for stopping a voice or changing its volume. Voices are
 * touched between the output's lock and unlock.
 */
#include "client/audio/audio_director.h"

#include <algorithm>

#include "client/audio/captions.h"
#include "client/scene/scene_snapshot.h"
#include "platform/audio_source.h"
#include "platform/game_object.h"
#include "platform/registry.h"
#include "runtime/world.h"

namespace client {

// The name alone is the key, so the length given first shapes the sound; a later call with another
// length gets the one already made.
const Sound& AudioDirector::sound_for(const std::string& name, float length) {
  auto it = sounds_.find(name);
  if (it == sounds_.end()) it = sounds_.emplace(name, synthesize(name, length)).first;
  return it->second;
}

void AudioDirector::prepare(const runtime::World& world) {
  const auto make = [this](const nlohmann::json& clip) {
    if (!clip.is_object() || !clip.contains("name")) return;
    const std::string name = clip["name"].get<std::string>();
    sound_for(name, clip.value("length", 0.0f));
    // A zero entry is made now, so counting the first start finds its place instead of allocating
    // it.
    started_.try_emplace(name, 0);
  };
  std::size_t sources = 0;
  world.for_each_object([&](platform::GameObject& object) {
    for (const auto& component : object.components()) {
      if (dynamic_cast<const platform::AudioSource*>(component.get()) != nullptr) ++sources;
      const platform::ClassInfo* info = component->class_info();
      if (info == nullptr) continue;
      for (const platform::FieldInfo& field : info->fields()) {
        // The search is for part of the type's text, so lists of clips pass as well as single
        // ones.
        if (field.is_static || field.type.find("audio clip") == std::string::npos) continue;
        const nlohmann::json value = field.write(*component);
        if (value.is_array()) {
          for (const nlohmann::json& clip : value) make(clip);
        } else {
          make(value);
        }
      }
    }
  });
  tracked_.reserve(sources);
}

void AudioDirector::forget_all() {
  output_.lock();
  for (const Tracked& t : tracked_) mixer_.stop(t.source);
  output_.unlock();
  tracked_.clear();
}

void AudioDirector::update(const SceneSnapshot& snapshot, std::uint64_t scene_changes, float master_volume,
                           bool paused) {
  // A new scene's sources may sit where the old one's were freed.
  if (scene_changes != scene_changes_) {
    forget_all();
    scene_changes_ = scene_changes;
  }
  for (Tracked& t : tracked_) t.seen = false;
  output_.lock();
  mixer_.set_master_volume(master_volume);
  mixer_.set_paused(paused);
  for (const platform::AudioSource* source : snapshot.audio_sources) {
    auto it = std::find_if(tracked_.begin(), tracked_.end(), [&](const Tracked& t) { return t.source == source; });
    if (it == tracked_.end()) {
      // Seen for the first time: a clip it started on its activation counts.
      tracked_.push_back({source, 0, false, false});
      // push_back may have moved the elements, so the iterator is taken afresh.
      it = tracked_.end() - 1;
      if (!source->clip.is_none()) sound_for(source->clip.name, source->clip.length);
    }
    Tracked& t = *it;
    t.seen = true;
    const bool playing = source->is_playing();
    // Comparing counts catches a clip restarted while it was still playing, which is_playing()
    // alone would miss. Several starts between two frames, say from 3 to 5, give one voice, for
    // the last clip played.
    if (source->play_count() != t.play_count) {
      t.play_count = source->play_count();
      const platform::AudioClip& clip = source->last_played();
      if (!clip.is_none() && playing) {
        mixer_.play(sound_for(clip.name, clip.length), source->volume, source->loop, source);
        ++started_.try_emplace(clip.name, 0).first->second;
        if (captions_ != nullptr) captions_->started(clip.name, clip.length);
        t.sounding = true;
      }
    } else if (t.sounding && !playing) {
      mixer_.stop(source);
      t.sounding = false;
    }
    if (t.sounding) mixer_.set_volume(source, source->volume);
  }
  // Voices of sources that left the snapshot are stopped while their entries still hold the owner;
  // the entries go afterwards.
  for (const Tracked& t : tracked_) {
    if (!t.seen) mixer_.stop(t.source);
  }
  output_.unlock();
  std::erase_if(tracked_, [](const Tracked& t) { return !t.seen; });
}

std::uint64_t AudioDirector::starts(std::string_view name) const {
  const auto it = started_.find(name);
  return it == started_.end() ? 0 : it->second;
}

}  // namespace client
