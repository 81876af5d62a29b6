#include "ads/ads_components.h"

#include "ads/Adds.h"
#include "ads/AdmobScript.h"
#include "platform/registry.h"

namespace game {

// AddsCalling (static hooks) and AddIds (a settings record) are not
// components: no scene carries them.
void register_ads_components() {
  platform::Registry& r = platform::registry();
  if (r.find("AdmobScript") != nullptr) return;
  r.add<AdmobScript>("AdmobScript");
  r.add<Adds>("Adds");
}

}  // namespace game
