// Shared between the platform layer's own sources; not installed for users of the layer.
#pragma once

namespace zp::detail {

// Queues every completion message that was held back while a box was open.
void Release_Held_Messages();

} // namespace zp::detail
