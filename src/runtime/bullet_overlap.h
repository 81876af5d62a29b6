#pragma once
// Closed-form separation of the collider shapes (sphere, capsule, box) that
// trigger reports are decided on. Bullet's contact manifolds keep points of
// earlier steps and add perturbed ones, so at a volume's boundary their
// distances change sign from step to step with nothing moving; a direct
// answer from the two poses is the same for the same poses.

class btCollisionShape;
class btTransform;

namespace runtime {

/// The gap between two shapes at their poses: above 0 when apart (for two
/// boxes a lower bound of the gap), 0 or below when they touch or overlap.
/// A shape that is no sphere, capsule or box is never near anything.
float separation(const btCollisionShape& a, const btTransform& pose_a, const btCollisionShape& b,
                 const btTransform& pose_b);

}  // namespace runtime
