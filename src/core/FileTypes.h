#pragma once

#include <QString>

// The document types the program declares. Only the save dialog of the store file uses one.
struct FileType {
    const char* name;
    const char* extensions;  // separated by ";"
    const char* macType;
    const char* macCreator;

    // A file dialog filter such as "Keyloft (*.kfs)".
    QString Filter() const;
};

namespace FileTypesMan {
inline constexpr FileType Password{"Keyloft", ".kfs", "????", "????"};
inline constexpr FileType pJpeg{"image/jpeg", ".jfif;.jpe;.jpeg;.jpg", "JPEG", "prvw"};
}  // namespace FileTypesMan

namespace FileTypes1 {
inline constexpr FileType pText{
    "text/plain",
    ".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt", "TEXT",
    "????"};
}  // namespace FileTypes1
