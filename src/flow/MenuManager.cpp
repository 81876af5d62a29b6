/*
 * Runs the main menu: it leads to the level selection, opens two store pages and stores the look
 * sensitivity. Both page addresses come from one helper, which joins the configured host, a path
 * and an encoded id. The developer name comes from the settings, while the application identifier
 * comes from the device.
 */
#include "flow/MenuManager.h"

#include "ads/AddsCalling.h"
#include "flow/percent_encode.h"
#include "platform/services.h"

namespace game {

namespace {
// `path` must begin with a slash, as it is joined straight onto the host. Only `id` is encoded:
// "Haunted House Games" ends up as "?id=Haunted%20House%20Games".
std::string store_address(std::string_view path, std::string_view id) {
  const std::string host = platform::settings().get(MenuManager::store_host_setting, MenuManager::store_host_default);
  return "https://" + host + std::string(path) + "?id=" + percent_encode(id);
}
}  // namespace

void MenuManager::on_create() { Environment->set_active(true); }

// Undoes a freeze left over from the in-level scene.
void MenuManager::on_start() { platform::clock().set_time_scale(1.0f); }

void MenuManager::play() {
  loading->set_active(true);
  platform::scenes().load("LevelSelection");
  AddsCalling::Play();
}

std::string MenuManager::developer_page_address() {
  return store_address("/store/apps/developer", platform::settings().get(developer_setting, developer_default));
}

std::string MenuManager::app_page_address() {
  return store_address("/store/apps/details", platform::device().application_identifier());
}

void MenuManager::moreGames() { platform::device().open_address(developer_page_address()); }

void MenuManager::rateUs() { platform::device().open_address(app_page_address()); }

// Stores the slider's value unscaled, so the slider's own range decides which values can be
// stored.
void MenuManager::setSensitivity() { platform::preferences().set_float("Sensitivity", SensitivitSlider->value); }

void MenuManager::describe(platform::ClassBuilder<MenuManager>& c) {
  c.summary("The main menu: play, the two store pages, the look-sensitivity slider");
  c.field("loading", &MenuManager::loading)
      .field("settingsPanel", &MenuManager::settingsPanel)
      .field("SensitivitSlider", &MenuManager::SensitivitSlider)
      .field("Environment", &MenuManager::Environment)
      .operation("play", &MenuManager::play)
      .operation("moreGames", &MenuManager::moreGames)
      .operation("rateUs", &MenuManager::rateUs)
      .operation("setSensitivity", &MenuManager::setSensitivity);
}

}  // namespace game
