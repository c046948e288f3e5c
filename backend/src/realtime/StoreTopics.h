#pragma once
// Channels of a store. A topic that contains the id of an existing store ("staff_sync_<store>",
// "role_watch_<user>_<store>", "kitchen_<store>", …) admits only members of that store (or its owner, or the
// service role); ids in a topic that name no store (a user id, say) ask for nothing. Decided on join, on every
// access_token change of a joined channel and for each message sent through the broadcast endpoint.
#include <string>
#include <vector>

namespace backend::realtime {

// The UUIDs in a text, lower-cased, each once, in order of appearance.
std::vector<std::string> uuidsIn(const std::string &text);

} // namespace backend::realtime
