#include "luabind/modules/pb/PbSchema.h"

#include <google/protobuf/compiler/importer.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace TvFramework {
namespace {

namespace gp = google::protobuf;

constexpr size_t kMaxProtoText = 64u << 20;
// The parser of the protobuf library descends once per nested block ("message", "enum",
// "oneof", option aggregates), so text nested 10^5 deep overflows the stack inside it. No
// schema needs a hundred levels.
constexpr int kMaxProtoNesting = 100;

// The deepest nesting of braces and angle brackets outside comments and string literals.
int ProtoNesting(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            i = text.find('\n', i);
            if (i == std::string_view::npos) {
                break;
            }
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i = text.find("*/", i + 2);
            if (i == std::string_view::npos) {
                break;
            }
            ++i;
        } else if (c == '"' || c == '\'') {
            for (++i; i < text.size() && text[i] != c && text[i] != '\n'; ++i) {
                if (text[i] == '\\') {
                    ++i;
                }
            }
        } else if (c == '{' || c == '<') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == '}' || c == '>') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

std::string NestingError(const std::string& fileName) {
    return fileName + ": nested deeper than " + std::to_string(kMaxProtoNesting) + " levels";
}

// Import names come from script-supplied text, so only plain relative paths may reach the disk.
bool IsSafeRelativePath(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        return false;
    }
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& out) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        return false;
    }
    out = std::move(content).str();
    return true;
}

// Texts handed to Load, plus files read on demand from the LoadFile directories. Files read
// during a failed import are dropped again so a corrected file on disk is seen next time.
class MemorySourceTree final : public gp::compiler::SourceTree {
  public:
    std::map<std::string, std::string> files;
    std::vector<std::filesystem::path> directories;
    std::set<std::string> readThisImport;

    gp::io::ZeroCopyInputStream* Open(const std::string& fileName) override {
        auto found = files.find(fileName);
        if (found == files.end()) {
            found = ReadFromDirectories(fileName);
        }
        if (found == files.end()) {
            return nullptr;
        }
        return new gp::io::ArrayInputStream(found->second.data(), static_cast<int>(found->second.size()));
    }

    std::string GetLastErrorMessage() override { return lastError.empty() ? "File not found." : lastError; }
    std::string lastError;

  private:
    std::map<std::string, std::string>::iterator ReadFromDirectories(const std::string& fileName) {
        if (!IsSafeRelativePath(fileName)) {
            return files.end();
        }
        for (const auto& directory : directories) {
            std::string content;
            if (ReadWholeFile(directory / fileName, content)) {
                if (ProtoNesting(content) > kMaxProtoNesting) {
                    lastError = "nested deeper than " + std::to_string(kMaxProtoNesting) + " levels";
                    return files.end();
                }
                readThisImport.insert(fileName);
                return files.emplace(fileName, std::move(content)).first;
            }
        }
        return files.end();
    }
};

class ErrorCollector final : public gp::compiler::MultiFileErrorCollector {
  public:
    std::string text;

    void AddError(const std::string& fileName, int line, int column, const std::string& message) override {
        if (!text.empty()) {
            text += '\n';
        }
        text += fileName;
        if (line >= 0) {  // the parser counts from zero
            text += ':' + std::to_string(line + 1) + ':' + std::to_string(column + 1);
        }
        text += ": " + message;
    }
};

}  // namespace

struct PbSchema::Impl {
    MemorySourceTree sourceTree;
    ErrorCollector errors;
    std::unique_ptr<gp::compiler::Importer> importer;
    std::unique_ptr<gp::DynamicMessageFactory> factory;
    std::vector<std::string> loadedFiles;  // in load order, so the pool can be rebuilt
    unsigned anonymousCount = 0;

    Impl() { Rebuild(); }

    // The pool remembers files it once failed to find, even after their text was fixed or
    // supplied; a failed load therefore rebuilds it from the files that loaded.
    void Rebuild() {
        factory.reset();
        importer = std::make_unique<gp::compiler::Importer>(&sourceTree, &errors);
        for (const std::string& name : loadedFiles) {
            importer->Import(name);
        }
        errors.text.clear();
        factory = std::make_unique<gp::DynamicMessageFactory>(importer->pool());
    }
};

PbSchema::PbSchema() : impl_(std::make_unique<Impl>()) {}

PbSchema::~PbSchema() = default;

std::string PbSchema::Load(const std::string& fileName, std::string text) {
    Impl& impl = *impl_;
    if (fileName.empty()) {
        return "empty .proto file name";
    }
    if (text.size() > kMaxProtoText) {
        return fileName + ": .proto text too large";
    }
    if (ProtoNesting(text) > kMaxProtoNesting) {
        return NestingError(fileName);
    }
    // Every file kept in the tree is in the pool, loaded directly or as an import.
    const auto existing = impl.sourceTree.files.find(fileName);
    if (existing != impl.sourceTree.files.end()) {
        if (existing->second == text) {
            return {};
        }
        return fileName + ": already loaded with other content (pb.clear() forgets all files)";
    }
    impl.sourceTree.files[fileName] = std::move(text);
    impl.sourceTree.readThisImport.clear();
    impl.sourceTree.lastError.clear();
    impl.errors.text.clear();
    if (impl.importer->Import(fileName) != nullptr) {
        impl.loadedFiles.push_back(fileName);
        // Imports read from disk stay as they were read, so a rebuild sees the same files.
        impl.sourceTree.readThisImport.clear();
        return {};
    }
    std::string message = impl.errors.text.empty() ? fileName + ": cannot be loaded" : impl.errors.text;
    impl.sourceTree.files.erase(fileName);
    for (const std::string& name : impl.sourceTree.readThisImport) {
        impl.sourceTree.files.erase(name);
    }
    impl.sourceTree.readThisImport.clear();
    impl.Rebuild();
    return message;
}

std::string PbSchema::LoadFile(const std::string& path) {
    const std::filesystem::path filePath(path);
    std::string text;
    if (!ReadWholeFile(filePath, text)) {
        return path + ": cannot read the file";
    }
    auto& directories = impl_->sourceTree.directories;
    std::filesystem::path directory = filePath.parent_path();
    if (directory.empty()) {
        directory = ".";
    }
    const bool newDirectory =
        std::find(directories.begin(), directories.end(), directory) == directories.end();
    if (newDirectory) {
        directories.push_back(directory);
    }
    std::string error = Load(filePath.filename().string(), std::move(text));
    if (!error.empty() && newDirectory) {
        directories.erase(std::find(directories.begin(), directories.end(), directory));
    }
    return error;
}

std::string PbSchema::NextAnonymousName() {
    return "pb_load_" + std::to_string(++impl_->anonymousCount) + ".proto";
}

const gp::Descriptor* PbSchema::FindMessage(std::string_view fullName) const {
    if (!fullName.empty() && fullName.front() == '.') {
        fullName.remove_prefix(1);
    }
    return impl_->importer->pool()->FindMessageTypeByName(std::string(fullName));
}

std::unique_ptr<gp::Message> PbSchema::NewMessage(const gp::Descriptor* type) {
    const gp::Message* prototype = impl_->factory->GetPrototype(type);
    return std::unique_ptr<gp::Message>(prototype != nullptr ? prototype->New() : nullptr);
}

void PbSchema::Clear() {
    impl_->sourceTree.files.clear();
    impl_->sourceTree.directories.clear();
    impl_->loadedFiles.clear();
    impl_->Rebuild();
}

}  // namespace TvFramework
