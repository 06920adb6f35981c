/*
 * Turns a file or a piece of text into a JsonFile whose status says whether its value can be used.
 * readJsonFile checks the path, the file type and the size, then hands the bytes to parseJsonText,
 * so both entry points share the depth and syntax checks.
 */
#include "platform/engine/json_file.h"

#include <filesystem>
#include <fstream>

namespace wyr {

JsonFile parseJsonText(std::string_view text, const std::string& name, int maxDepth) {
    JsonFile f;
    f.status = JsonFile::Status::Unusable;
    bool tooDeep = false;
    nlohmann::json::parser_callback_t depthCheck = [&](int depth, nlohmann::json::parse_event_t,
                                                       nlohmann::json&) {
        // The flag stays set, so everything after the first too-deep element is refused as well.
        if (depth > maxDepth) tooDeep = true;
        return !tooDeep;
    };
    f.value = nlohmann::json::parse(text, depthCheck, /*allow_exceptions=*/false);
    // Tested before is_discarded, since a refused value can come out discarded too and would be
    // reported as bad syntax.
    if (tooDeep) {
        f.problem = name + " nests deeper than " + std::to_string(maxDepth) + " levels";
        f.value = nullptr;
    } else if (f.value.is_discarded()) {
        f.problem = name + " is not valid JSON";
        f.value = nullptr;
    } else {
        f.status = JsonFile::Status::Ok;
    }
    return f;
}

JsonFile readJsonFile(const std::string& path, std::size_t maxBytes, int maxDepth) {
    JsonFile f;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A file that does not exist keeps the default Missing with no problem text; other errors,
    // such as denied access, become Unusable.
    if (ec || status.type() == std::filesystem::file_type::not_found) {
        if (ec && ec != std::errc::no_such_file_or_directory) {
            f.status = JsonFile::Status::Unusable;
            f.problem = path + " cannot be read (" + ec.message() + ")";
        }
        return f;
    }
    f.status = JsonFile::Status::Unusable;
    if (!std::filesystem::is_regular_file(status)) {
        f.problem = path + " is not a regular file";
        return f;
    }
    std::ifstream in(path, std::ios::binary);
    // One byte more than allowed is asked for, so an oversized file shows as text.size() >
    // maxBytes without being read to its end.
    std::string text(maxBytes + 1, '\0');
    if (in) in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets both failbit and eofbit, which is the normal case.
    if (!in && !in.eof()) {
        f.problem = path + " cannot be read";
        return f;
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > maxBytes) {
        f.problem = path + " is larger than " + std::to_string(maxBytes >> 10) + " KiB";
        return f;
    }
    return parseJsonText(text, path, maxDepth);
}

}  // namespace wyr
