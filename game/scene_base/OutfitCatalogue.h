// The outfit part catalogue of a dress-up character (the heroine or the dad).
//
// For each slot type ("cloth", "hat", "head", "item") an ordered list of part image names
// "<type><NN>_<slot>.png": the image of item NN that replaces the skeleton slot <slot>. Item 00 is
// the piece shown while nothing of that type is chosen. Full paths are the character's folder of
// the type followed by the name; a character made for the house map uses the small images.
// Both characters carry their own catalogue and forward their lookups to it.
#pragma once

#include <map>
#include <string>
#include <vector>

class OutfitCatalogue {
  public:
    enum class Character { Heroine, Dad };

    // The character's catalogue, built at once; forHouseMap selects the "image_small" folders.
    OutfitCatalogue(Character character, bool forHouseMap);

    // Empties the catalogue and puts in the character's four lists (cloth, hat, head, item).
    void setFilePathMap();

    // A copy of the type's list; empty for a type the catalogue does not hold.
    std::vector<std::string> getFilesListFromVector(const std::string& type) const;

    // The slot of a bare file name: the first ".png" removed, then everything up to and including
    // the first "_" ("hat03_hat.png" gives "hat").
    static std::string getSlotName(const std::string& fileName);

    // Slot name -> full path of every part of item `itemNumber` of the type, ordered by slot name;
    // empty when the type or the item has no parts (nothing is put on then).
    std::map<std::string, std::string> getSlotPathMultiple(const std::string& type, int itemNumber) const;

    // The folder of the type's images, ending with "/".
    std::string getFolder(const std::string& type) const;

    const std::map<std::string, std::vector<std::string>>& getFilePathMap() const { return m_filePathMap; }
    Character getCharacter() const { return m_character; }
    bool isForHouseMap() const { return m_forHouseMap; }

  private:
    Character m_character;
    bool m_forHouseMap;
    std::map<std::string, std::vector<std::string>> m_filePathMap;
};
