// Delete to the Trash, rename in place and new folder. Each keeps the statuses in step; the command table
// empties the search cache before each of them.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "explorer/status_store.hpp"
#include "platform/trash.hpp"

namespace od::explorer {

using Trasher = std::function<bool(const std::string& path, platform::TrashFailure& failure)>;

// Every item to the Trash, one by one; an item that cannot go there stops the command and stays. The
// statuses go only when everything went.
Result<void> delete_paths(StatusStore& store, const std::vector<std::string>& paths,
                          const Trasher& trash = platform::trash_path);

// The new path (display form). Never replaces an existing item.
Result<std::string> rename_path(StatusStore& store, const std::string& path, const std::string& new_name);

// The new folder's path: "Nieuwe map" or the given name, numbered "(2)", "(3)", ... on the whole name.
Result<std::string> create_folder(const std::string& parent, const std::optional<std::string>& name);

// True when the item's information can be read (links followed).
bool path_exists(const std::string& path);

}  // namespace od::explorer
