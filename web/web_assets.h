#pragma once
// The page's files: a fixed list, read once at start from the directory they were installed
// in. Nothing else on disk is ever served, so no request path can reach another file.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace karventolumis::web {

struct AssetFile {
    std::string_view url_path;      // "/app.js"
    std::string_view file_path;     // relative to the asset directory
    std::string_view content_type;
};

inline constexpr std::array<AssetFile, 6> asset_files = {{
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/app.js", "app.js", "text/javascript; charset=utf-8"},
    {"/style.css", "style.css", "text/css; charset=utf-8"},
    {"/vendor/uplot/uPlot.iife.min.js", "vendor/uplot/uPlot.iife.min.js", "text/javascript; charset=utf-8"},
    {"/vendor/uplot/uPlot.min.css", "vendor/uplot/uPlot.min.css", "text/css; charset=utf-8"},
    {"/vendor/uplot/LICENSE", "vendor/uplot/LICENSE", "text/plain; charset=utf-8"},
}};

struct LoadedAssets {
    std::array<std::string, asset_files.size()> contents;  // indexed as asset_files
};

// The asset directory: <executable's directory>/../share/karventolumis/web when the program
// is installed, else the source tree's web/assets compiled in for a build-tree run.
std::optional<std::filesystem::path> find_asset_directory();

// Every file of the list, or the first one that could not be read (its path in `missing`).
std::optional<LoadedAssets> load_assets(const std::filesystem::path& directory, std::string& missing);

}  // namespace karventolumis::web
