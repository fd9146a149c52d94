/*
 * Keeps a list of bundles with their direct dependencies and works out which bundles a given one
 * needs. The list holds the data in written order, and positions_ maps each name to its place
 * there, so Find needs no scan. The two must change together: LoadJson swaps in a whole new list
 * and calls Reindex, while SetBundle extends both itself. ToJson writes the same shape that
 * LoadJson reads.
 */
#include "engine/assets/AssetBundleManifest.h"

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <unordered_set>

namespace engine {

AssetBundleManifest::AssetBundleManifest(std::string name) : Asset(AssetType::Manifest, std::move(name)) {}

const AssetBundleManifest::Bundle* AssetBundleManifest::Find(std::string_view bundle) const {
    const auto found = positions_.find(bundle);
    // The pointer is into bundles_, so it holds only until the list next grows or is replaced.
    return found != positions_.end() ? &bundles_[found->second] : nullptr;
}

void AssetBundleManifest::Reindex() {
    positions_.clear();
    for (std::size_t i = 0; i < bundles_.size(); ++i) {
        // emplace leaves a key that is already there, so if a name is listed twice, lookups reach
        // the first entry.
        positions_.emplace(bundles_[i].name, i);
    }
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    names.reserve(bundles_.size());
    for (const Bundle& entry : bundles_) {
        names.push_back(entry.name);
    }
    return names;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
    const Bundle* entry = Find(bundle);
    return entry != nullptr ? entry->dependencies : std::vector<std::string>();
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
    // The manifest's own names, in the order found. Most bundles need a handful, where a look
    // along the list costs less than a set made and freed at every load; long lists get the set.
    constexpr std::size_t kListedWithoutSet = 32;
    // These views point at the dependency strings inside bundles_, which this const method leaves
    // alone; they become owned strings only on return.
    std::vector<std::string_view> found;
    std::unordered_set<std::string_view> seen;
    auto firstTime = [&](std::string_view name) {
        if (seen.empty()) {
            if (name == bundle || std::find(found.begin(), found.end(), name) != found.end()) {
                return false;
            }
            // When 32 names are found and a new 33rd arrives, the set takes over: it is filled
            // with `bundle` and the 32, and from then on its insert alone tells new from seen.
            if (found.size() == kListedWithoutSet) {
                seen.insert(bundle);
                seen.insert(found.begin(), found.end());
            }
        }
        return seen.empty() || seen.insert(name).second;
    };
    // Depth first with an explicit stack: a manifest from outside may chain thousands of bundles.
    std::vector<std::pair<const Bundle*, std::size_t>> stack;
    if (const Bundle* entry = Find(bundle)) {
        stack.emplace_back(entry, 0);
    }
    while (!stack.empty()) {
        // Both refer into the stack itself, so neither may be used after a push or pop; `next` is
        // advanced before the push below.
        auto& [entry, next] = stack.back();
        if (next >= entry->dependencies.size()) {
            stack.pop_back();
            continue;
        }
        const std::string& dependency = entry->dependencies[next++];
        if (!firstTime(dependency)) {
            continue;
        }
        // Recorded even when the manifest does not list it; such a name just has nothing to
        // descend into. With a needing b and c, and b needing d, the result for a is b, d, c.
        found.push_back(dependency);
        if (const Bundle* child = Find(dependency)) {
            stack.emplace_back(child, 0);
        }
    }
    return std::vector<std::string>(found.begin(), found.end());
}

void AssetBundleManifest::SetBundle(std::string bundle, std::vector<std::string> dependencies) {
    if (const auto found = positions_.find(bundle); found != positions_.end()) {
        bundles_[found->second].dependencies = std::move(dependencies);
        return;
    }
    // The map copies the name first, since the next line moves the string away; the size before
    // the push is the index the new entry gets.
    positions_.emplace(bundle, bundles_.size());
    bundles_.push_back({std::move(bundle), std::move(dependencies)});
}

std::string AssetBundleManifest::ToJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (const Bundle& entry : bundles_) {
        list.push_back({{"name", entry.name}, {"dependencies", entry.dependencies}});
    }
    return nlohmann::json{{"bundles", std::move(list)}}.dump(1);
}

bool AssetBundleManifest::LoadJson(std::string_view text, std::string& error) {
    nlohmann::json root;
    std::string problem;
    if (!ParseJson(text, root, problem)) {
        error = Concat("the manifest is not valid JSON: ", problem);
        return false;
    }
    if (!root.is_object() || !root.contains("bundles") || !root["bundles"].is_array()) {
        error = "the manifest is not a JSON object with a \"bundles\" array";
        return false;
    }
    std::vector<Bundle> bundles;
    for (const nlohmann::json& value : root["bundles"]) {
        if (!value.is_object() || !value.contains("name") || !value["name"].is_string() ||
            value["name"].get<std::string>().empty()) {
            // The number is the count of entries accepted so far, so a bad third entry is reported
            // as 2.
            error = Concat("manifest entry ", bundles.size(), " needs a non-empty \"name\"");
            return false;
        }
        Bundle entry{value["name"].get<std::string>(), {}};
        if (value.contains("dependencies")) {
            if (!value["dependencies"].is_array()) {
                error = Concat("manifest entry \"", entry.name, "\": \"dependencies\" must be an array");
                return false;
            }
            for (const nlohmann::json& dependency : value["dependencies"]) {
                if (!dependency.is_string() || dependency.get<std::string>().empty()) {
                    error =
                        Concat("manifest entry \"", entry.name, "\": dependencies must be non-empty strings");
                    return false;
                }
                entry.dependencies.push_back(dependency.get<std::string>());
            }
        }
        bundles.push_back(std::move(entry));
    }
    // Assigned only after every entry has passed, so a failed load leaves the earlier contents as
    // they were.
    bundles_ = std::move(bundles);
    Reindex();
    return true;
}

}  // namespace engine
