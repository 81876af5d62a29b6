/*
 * Forwards an agent component's life and commands to the navigation facility, which does the
 * planning and the moving. Enabling joins the crowd and disabling leaves it. In between, the two
 * calls here reach the facility at once, while changes to the plain fields wait for its next
 * update.
 */
#include "platform/navigation_agent.h"

#include "platform/registry.h"
#include "platform/services.h"

namespace platform {

bool NavigationAgent::set_destination(Vec3 target) {
  // Written before the facility answers, so the field holds the new target even when the call
  // returns false and the agent keeps its old path.
  destination = target;
  return navigation().set_destination(*this, target);
}

bool NavigationAgent::warp(Vec3 position) { return navigation().warp(*this, position); }

void NavigationAgent::on_enable() { navigation().add_agent(*this); }

void NavigationAgent::on_disable() {
  // Torn down with the services already gone (the world's destructor): nothing to leave.
  if (services().navigation != nullptr) services().navigation->remove_agent(*this);
}

void NavigationAgent::describe(ClassBuilder<NavigationAgent>& c) {
  c.summary("An agent walking the scene's navigation mesh among a crowd");
  c.field("destination", &NavigationAgent::destination)
      .field("speed", &NavigationAgent::speed)
      .field("acceleration", &NavigationAgent::acceleration)
      .field("angularSpeed", &NavigationAgent::angularSpeed)
      .field("stoppingDistance", &NavigationAgent::stoppingDistance)
      .field("radius", &NavigationAgent::radius)
      .field("height", &NavigationAgent::height)
      .field("isStopped", &NavigationAgent::isStopped)
      .field("updatePosition", &NavigationAgent::updatePosition)
      .field("updateRotation", &NavigationAgent::updateRotation)
      .field("velocity", &NavigationAgent::velocity)
      .field("desiredVelocity", &NavigationAgent::desiredVelocity);
}

}  // namespace platform
