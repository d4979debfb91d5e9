// An ImageDocument held in plain lists, so that the memory model's XML form can be checked -
// and damaged - element by element without the XML engine.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "datamodel/error_codes.h"
#include "datamodel/image_document.h"

class FakeImageDocument : public ImageDocument {
public:
    struct Block {
        std::string name;
        ElementAttributes attributes;
    };
    struct Image {
        ElementAttributes attributes;
        std::vector<Block> blocks;
    };

    int AddImageElement(const ElementAttributes& attributes) override {
        images.push_back({attributes, {}});
        return kQsdmOk;
    }
    int AddBlockElement(const std::string& name, const ElementAttributes& attributes) override {
        if (images.empty()) {
            return kQsdmErrNullPointer;
        }
        images.back().blocks.push_back({name, attributes});
        return kQsdmOk;
    }
    int FindImageElement(const std::string& imageName, ElementAttributes* attributes) override {
        for (std::size_t i = 0; i < images.size(); ++i) {
            for (const auto& [name, value] : images[i].attributes) {
                if (name == "name" && value == imageName) {
                    found_ = static_cast<int>(i);
                    *attributes = images[i].attributes;
                    return kQsdmOk;
                }
            }
        }
        return kXmlErrNoAttribute;
    }
    int FindBlockElement(const std::string& name, ElementAttributes* attributes) override {
        for (const Block& block : images.at(found_).blocks) {
            if (block.name == name) {
                *attributes = block.attributes;
                return kQsdmOk;
            }
        }
        return kXmlErrElementMissing;
    }

    // The block element `name` of the first image, for a test to damage.
    Block& BlockNamed(const std::string& name) {
        for (Block& block : images.at(0).blocks) {
            if (block.name == name) {
                return block;
            }
        }
        throw std::out_of_range(name);
    }
    // Attribute `name` of the first image or of one of its blocks.
    static std::string& Attribute(ElementAttributes& attributes, const std::string& name) {
        for (auto& attribute : attributes) {
            if (attribute.first == name) {
                return attribute.second;
            }
        }
        throw std::out_of_range(name);
    }

    std::vector<Image> images;

private:
    int found_ = 0;
};
