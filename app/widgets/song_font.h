#pragma once

#include <QFont>

namespace miyoutong {

// "宋体" at the given pixel height, normal weight. Where it is not installed, Qt falls back to a
// Song-style or bitmap-like CJK face of similar metrics, then to any CJK face.
QFont SongFont(int pixelSize);

// The pitch of lines of text in a font meant to be a Song face: the line height of a Song face
// of its pixel size (the size a font given in points resolves to), which is that size (its ascent
// and descent make up its em: 12 px lines at 12 px), or the font's own line spacing where that is
// smaller. The window's boxes were drawn for that pitch; a CJK face with a taller line (Noto CJK:
// 17 px at 12 px) would push the texts out of them.
int SongLinePitch(const QFont& font);

// Where the baseline of such a line lies below its top: the glyphs of Chinese characters centred
// on the pitch, whatever ascent and descent the face declares, and never above the line's top
// where they are taller than the pitch.
int SongLineBaseline(const QFont& font);

}  // namespace miyoutong
