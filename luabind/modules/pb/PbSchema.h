#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace google::protobuf {
class Descriptor;
class Message;
}  // namespace google::protobuf

namespace TvFramework {

// The message types known to one interpreter's "pb" module: .proto files parsed at run time
// into one descriptor pool, and the factory of dynamic messages over it.
class PbSchema {
  public:
    PbSchema();
    ~PbSchema();
    PbSchema(const PbSchema&) = delete;
    PbSchema& operator=(const PbSchema&) = delete;

    // Parses `text` as the file `fileName` and registers its types. Imports name files loaded
    // before, or files beside those given to LoadFile. Returns an empty string on success,
    // otherwise the errors as "file:line:column: message" lines. Loading the same name again
    // with the same text succeeds without effect; with other text it fails.
    std::string Load(const std::string& fileName, std::string text);

    // Reads and loads a .proto file under its base name; its imports are looked up relative to
    // its directory (and the directories of earlier LoadFile calls).
    std::string LoadFile(const std::string& path);

    // A name for text loaded without one.
    std::string NextAnonymousName();

    // The message type of a full name ("pkg.Msg", a leading "." allowed), or nullptr.
    const google::protobuf::Descriptor* FindMessage(std::string_view fullName) const;

    // A new, empty message of a type found by FindMessage.
    std::unique_ptr<google::protobuf::Message> NewMessage(const google::protobuf::Descriptor* type);

    // Forgets every file and type.
    void Clear();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace TvFramework
