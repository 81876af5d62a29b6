#pragma once
// What the page's scripts may ask of the game, for a driver outside it (the
// browser test over the DevTools protocol): where a widget is laid out, what
// a preference holds, frames on demand (lockstep), and, for a look or walk,
// where fingers would go next. The driver's own touches do the playing; these
// only answer questions. Exported functions, called through Module.

namespace client {

class WebApp;
/// The app the hooks answer for (null: every hook answers "nothing").
void set_page_hooks_app(WebApp* app);

}  // namespace client
