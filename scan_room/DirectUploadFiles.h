// The files of one examinee's direct image upload ("/suploadksdtk"), gathered without a widget.
#pragma once

#include "common/CClips.h"
#include "common/Sosfile.h"

#include <string>
#include <vector>

namespace DirectUploadFiles {

// Reads the examinee's page images 1 to pages (extension ext) and then the block image of every
// crop definition in list order (its own file type, or ext when it has none) from the picture
// root, each as it is stored. The entries carry the names the server files them under, relative
// to the root; a block's name always ends in ext. Every file must be there: the first one that
// cannot be read sets error (the reader's text naming it), leaves files empty and returns false.
// A storage number or subject that cannot name a folder is refused the same way.
bool Collect(std::string& error, const std::string& root, const std::string& ext, int testh,
             const std::string& kmh, const std::string& storageNo, int pages,
             const std::vector<CClips>& clips, std::vector<Sosfile>& files);

} // namespace DirectUploadFiles
