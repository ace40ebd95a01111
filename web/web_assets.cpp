/*
 * Finds the directory that holds the page's files and reads them into memory. A directory is
 * accepted only if each listed file is there, so a partial installation falls through to the build
 * tree's assets.
 */
#include "web/web_assets.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace karventolumis::web {

namespace {

bool has_all_files(const std::filesystem::path& directory) {
    std::error_code ec;
    for (const AssetFile& f : asset_files) {
        if (!std::filesystem::is_regular_file(directory / f.file_path, ec)) return false;
    }
    return true;
}

}  // namespace

std::optional<std::filesystem::path> find_asset_directory() {
    std::error_code ec;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two parents up from the executable: /opt/x/bin/prog looks in /opt/x/share.
        const auto installed = executable.parent_path().parent_path() / "share" / "karventolumis" / "web";
        if (has_all_files(installed)) return installed;
    }
    const std::filesystem::path build_tree = KARVENTOLUMIS_WEB_SOURCE_ASSETS;
    if (has_all_files(build_tree)) return build_tree;
    return std::nullopt;
}

std::optional<LoadedAssets> load_assets(const std::filesystem::path& directory, std::string& missing) {
    LoadedAssets loaded;
    for (std::size_t i = 0; i < asset_files.size(); ++i) {
        const auto path = directory / asset_files[i].file_path;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Inserting an empty buffer sets the fail bit on text, so an empty file is reported as
        // missing, like one that did not open.
        if (!in || !text) {
            missing = path.string();
            return std::nullopt;
        }
        loaded.contents[i] = std::move(text).str();
    }
    return loaded;
}

}  // namespace karventolumis::web
