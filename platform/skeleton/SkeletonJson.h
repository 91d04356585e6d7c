// Reads skeleton JSON files (see Contract.h for the subset) into SkeletonData.
#pragma once

#include "skeleton/AttachmentLoader.h"
#include "skeleton/SkeletonData.h"

#include <memory>
#include <string>

namespace skel {

class SkeletonJson {
  public:
    // Attachments are made with an atlas loader on `atlas` (not owned; must outlive the data).
    explicit SkeletonJson(const Atlas* atlas);
    // `loader` is not owned.
    explicit SkeletonJson(AttachmentLoader* loader);
    ~SkeletonJson();

    // Multiplies positions, lengths, sizes and vertices as they are read (1 by default).
    float scale = 1;

    // Null on any fault, with error() telling which and one log line (tag "skeleton").
    std::unique_ptr<SkeletonData> readSkeletonData(const char* json, size_t length);
    std::unique_ptr<SkeletonData> readSkeletonDataFile(const std::string& path);
    const std::string& error() const { return m_error; }

  private:
    std::unique_ptr<AttachmentLoader> m_ownedLoader;
    AttachmentLoader* m_loader;
    std::string m_error;
};

} // namespace skel
