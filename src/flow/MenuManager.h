#pragma once
// The main menu: play, the two store pages, the sensitivity slider.

#include <string>

#include "platform/registry.h"
#include "platform/widgets.h"

namespace game {

class MenuManager : public platform::Component {
 public:
  platform::Ref<platform::GameObject> loading;        // shown when leaving for the level selection
  platform::Ref<platform::GameObject> settingsPanel;  // holds the slider; not touched here
  platform::Ref<platform::Slider> SensitivitSlider;
  platform::Ref<platform::GameObject> Environment;  // switched on at creation

  /// Settings that name the store and the maker, with their defaults.
  static constexpr const char* store_host_setting = "store.host";
  static constexpr const char* store_host_default = "play.google.com";
  static constexpr const char* developer_setting = "store.developer_name";
  static constexpr const char* developer_default = "Haunted House Games";

  void on_create() override;
  void on_start() override;
  void play();
  void moreGames();
  void rateUs();
  void setSensitivity();

  /// The store page addresses, as opened by moreGames and rateUs.
  static std::string developer_page_address();
  static std::string app_page_address();

  static void describe(platform::ClassBuilder<MenuManager>& c);
};

}  // namespace game
