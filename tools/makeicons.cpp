// Draws the editor's own pictures: the 48 icon pictures BITMAP_1.bmp ... BITMAP_48.bmp
// (32 x 24, 8 bits per pixel, one shared 256-colour palette, uncompressed) and the application
// icon (256 colours) as ZarnUnitEditor.png (32 x 32), ZarnUnitEditor.ico (16 to 64) and, with
// the unit file's icon and Zarn Unit Table's, at every size of hicolor/ that desktops ask for
// (16 to 256).
//
// Usage: makeicons OUTPUT_FOLDER
//
// Everything here is drawn from code, so the output is the same on every run and machine; a
// test checks that the committed pictures are exactly what this program draws.

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// Palette slots the drawing uses by name; the rest of the 256 are a colour cube and greys.
enum Colour : std::uint8_t {
    Black,
    White,
    StructureGround,
    UnitGround,
    PlaceholderGround,
    Outline,
    Steel,
    SteelShade,
    LabelGround,
    WindowLight,
    Door,
    Track,
    Wheel,
    Sand,
    Roof,
    Barrel,
    FirstAccent, // six accent colours follow, for walls and hulls
};
constexpr int AccentCount = 6;

std::array<Rgb, 256> makePalette()
{
    std::array<Rgb, 256> p{};
    const Rgb named[] = {
        {0, 0, 0},       {255, 255, 255}, {178, 196, 214}, {176, 186, 136}, {112, 126, 148},
        {36, 38, 46},    {214, 218, 226}, {146, 152, 168}, {26, 30, 64},    {250, 222, 90},
        {72, 52, 40},    {48, 50, 46},    {124, 124, 112}, {196, 170, 110}, {150, 62, 50},
        {58, 62, 56},    {206, 184, 142}, {214, 124, 82},  {120, 160, 206}, {188, 190, 202},
        {150, 196, 110}, {222, 196, 96},
    };
    int i = 0;
    for (const Rgb &c : named)
        p[i++] = c;
    for (int r = 0; r < 6 && i < 256; ++r)
        for (int g = 0; g < 6 && i < 256; ++g)
            for (int b = 0; b < 6 && i < 256; ++b)
                p[i++] = {std::uint8_t(r * 51), std::uint8_t(g * 51), std::uint8_t(b * 51)};
    for (int k = 1; i < 256; ++k)
        p[i++] = {std::uint8_t(k * 14), std::uint8_t(k * 14), std::uint8_t(k * 14)};
    return p;
}

const std::array<Rgb, 256> Palette = makePalette();

constexpr int IconThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

struct Canvas
{
    int width;
    int height;
    std::vector<std::uint8_t> pixels; // top row first

    Canvas(int w, int h, std::uint8_t fill)
        : width(w)
        , height(h)
        , pixels(std::size_t(w * h), fill)
    {
    }

    void set(int x, int y, std::uint8_t c)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[std::size_t(y * width + x)] = c;
    }
    std::uint8_t at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }

    // Fills the rectangle from (x0, y0) to (x1, y1), both corners included.
    void fill(int x0, int y0, int x1, int y1, std::uint8_t c)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(x, y, c);
    }
};

// A 3 x 5 pixel font for the picture numbers, one row of three bits per line.
constexpr std::array<std::array<std::uint8_t, 5>, 10> Digits{{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 2, 2, 2},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
}};

void drawDigit(Canvas &c, int x, int y, int digit, std::uint8_t colour)
{
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            if (Digits[digit][row] & (4 >> col))
                c.set(x + col, y + row, colour);
}

// The picture's number, white on a dark label in the top right corner.
void drawNumberLabel(Canvas &c, int n)
{
    c.fill(22, 0, 31, 6, LabelGround);
    if (n < 10) {
        drawDigit(c, 25, 1, n, White);
    } else {
        drawDigit(c, 23, 1, n / 10, White);
        drawDigit(c, 27, 1, n % 10, White);
    }
}

void drawBuilding(Canvas &c, std::uint8_t wall)
{
    c.fill(0, 22, 31, 23, Sand);
    c.fill(14, 5, 16, 10, Roof); // tower
    c.fill(2, 10, 19, 11, Roof); // roof
    c.fill(3, 12, 18, 21, wall); // walls
    c.fill(5, 14, 7, 15, WindowLight);
    c.fill(14, 14, 16, 15, WindowLight);
    c.fill(9, 16, 12, 21, Door);
    for (int x = 2; x <= 19; ++x) // outline along the roof's top
        c.set(x, 9, Outline);
}

void drawVehicle(Canvas &c, std::uint8_t hull)
{
    c.fill(0, 22, 31, 23, Sand);
    c.fill(2, 17, 21, 21, Track);
    for (int x = 4; x <= 19; x += 5)
        c.fill(x, 18, x + 1, 20, Wheel);
    c.fill(3, 13, 20, 16, hull);
    c.fill(7, 9, 14, 12, hull);
    c.fill(8, 10, 9, 11, Outline); // hatch
    c.fill(15, 10, 24, 11, Barrel);
    for (int x = 3; x <= 20; ++x)
        c.set(x, 12, x >= 7 && x <= 14 ? hull : std::uint8_t(Outline));
}

double distanceToSegment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The placeholder: a wrench on a plain background.
Canvas drawPlaceholder()
{
    Canvas c(32, 24, PlaceholderGround);
    auto inWrench = [](double x, double y) {
        const bool handle = distanceToSegment(x, y, 8, 18, 19, 8) <= 1.9;
        const bool head = std::hypot(x - 21.5, y - 6.5) <= 4.6;
        const bool jaw = std::hypot(x - 24.2, y - 3.6) <= 2.4;
        const bool tail = std::hypot(x - 7, y - 19) <= 2.8 && std::hypot(x - 7, y - 19) > 1.1;
        return (handle && !jaw) || (head && !jaw) || tail;
    };
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (inWrench(x + 0.5, y + 0.5))
                c.set(x, y, (x + y) % 7 == 0 ? SteelShade : Steel);
    // A dark edge round the wrench, so it reads against the background at full size.
    Canvas edged = c;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            if (c.at(x, y) != PlaceholderGround)
                continue;
            for (int d = 0; d < 4; ++d) {
                const int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
                if (nx >= 0 && ny >= 0 && nx < c.width && ny < c.height
                    && c.at(nx, ny) != PlaceholderGround) {
                    edged.set(x, y, Outline);
                }
            }
        }
    }
    return edged;
}

Canvas drawPicture(int n)
{
    if (n == 1 || n >= 44)
        return drawPlaceholder();
    const std::uint8_t accent = std::uint8_t(FirstAccent + n % AccentCount);
    const bool structure = n <= 20;
    Canvas c(32, 24, structure ? StructureGround : UnitGround);
    if (structure)
        drawBuilding(c, accent);
    else
        drawVehicle(c, accent);
    drawNumberLabel(c, n);
    return c;
}

// A canvas of size x size pixels on which shapes are given in the 32 x 32 design's coordinates
// and land on whole pixels at every size, so that each size is drawn crisp rather than scaled.
struct ScaledCanvas
{
    Canvas canvas;
    int size;

    explicit ScaledCanvas(int size)
        : canvas(size, size, 0)
        , size(size)
    {
    }

    int at(int v) const { return v * size / 32; }

    // The design's rectangle from (x0, y0) to (x1, y1), corners included, at least a pixel wide.
    void fill(int x0, int y0, int x1, int y1, std::uint8_t c)
    {
        canvas.fill(
            at(x0), at(y0), std::max(at(x0), at(x1 + 1) - 1), std::max(at(y0), at(y1 + 1) - 1), c);
    }

    // A square over the whole canvas with corners rounded by a quarter of an eighth of it.
    void roundedSquare(std::uint8_t c)
    {
        const double r = 4.0 * size / 32;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double cx = x < r ? r - x : (x > size - 1 - r ? x - (size - 1 - r) : 0);
                const double cy = y < r ? r - y : (y > size - 1 - r ? y - (size - 1 - r) : 0);
                if (cx * cx + cy * cy <= r * r)
                    canvas.set(x, y, c);
            }
    }
};

// The application icon: a tank on a rounded dark square.
Canvas drawAppIcon(int size)
{
    ScaledCanvas c(size);
    c.roundedSquare(LabelGround);
    c.fill(3, 21, 28, 27, Track);
    for (int x = 5; x <= 25; x += 5)
        c.fill(x, 23, x + 2, 25, Wheel);
    c.fill(4, 15, 27, 20, FirstAccent);
    c.fill(9, 9, 19, 14, FirstAccent);
    c.fill(11, 11, 13, 12, Outline);
    c.fill(19, 10, 29, 12, Steel);
    c.fill(4, 15, 27, 15, Sand);
    return c.canvas;
}

// Zarn Unit Table's icon: a sheet of rows and columns under a header, the tank in its corner.
Canvas drawTableIcon(int size)
{
    ScaledCanvas c(size);
    c.roundedSquare(LabelGround);
    c.fill(3, 5, 28, 25, White);
    c.fill(3, 5, 28, 9, Steel); // the header row
    for (int y = 5; y <= 25; y += 5)
        c.fill(3, y, 28, y, Outline);
    for (int x : {3, 11, 20, 28})
        c.fill(x, 5, x, 25, Outline);
    // The first column's units, a small tank each.
    for (int y = 11; y <= 21; y += 5) {
        c.fill(5, y + 1, 9, y + 3, FirstAccent);
        c.fill(6, y, 7, y, FirstAccent);
    }
    return c.canvas;
}

// The unit file's icon: a page with a folded corner and the tank on it.
Canvas drawFileIcon(int size)
{
    ScaledCanvas c(size);
    // The outline as four lines of its own, so that every size keeps a pixel of each.
    c.fill(6, 2, 25, 29, White);
    c.fill(5, 1, 5, 30, Outline);
    c.fill(26, 1, 26, 30, Outline);
    c.fill(5, 1, 26, 1, Outline);
    c.fill(5, 30, 26, 30, Outline);
    c.fill(20, 1, 26, 7, 0);     // the folded corner, cut out...
    c.fill(21, 2, 25, 6, Steel); // ...and folded over
    c.fill(20, 1, 20, 7, Outline);
    c.fill(20, 7, 26, 7, Outline);
    c.fill(8, 23, 23, 26, Track);
    for (int x = 9; x <= 21; x += 4)
        c.fill(x, 24, x + 1, 25, Wheel);
    c.fill(8, 18, 23, 22, FirstAccent);
    c.fill(11, 13, 17, 17, FirstAccent);
    c.fill(17, 14, 24, 15, Steel);
    c.fill(8, 18, 23, 18, Sand);
    return c.canvas;
}

void put16(QByteArray &b, unsigned v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
void put32(QByteArray &b, unsigned v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// BITMAPINFOHEADER, palette and bottom-up rows; heightInHeader is doubled inside an .ico.
QByteArray dib(const Canvas &c, int heightInHeader, bool withMask)
{
    QByteArray b;
    put32(b, 40);
    put32(b, unsigned(c.width));
    put32(b, unsigned(heightInHeader));
    put16(b, 1); // planes
    put16(b, 8); // bits per pixel
    put32(b, 0); // uncompressed
    put32(b, unsigned(c.width * c.height));
    put32(b, 3780); // 96 dots per inch
    put32(b, 3780);
    put32(b, 256); // colours used
    put32(b, 0);
    for (const Rgb &rgb : Palette)
        b.append(char(rgb[2])).append(char(rgb[1])).append(char(rgb[0])).append(char(0));
    for (int y = c.height - 1; y >= 0; --y)
        for (int x = 0; x < c.width; ++x)
            b.append(char(c.at(x, y)));
    if (withMask) { // 1 bit per pixel, rows padded to 4 bytes; palette slot 0 is transparent
        for (int y = c.height - 1; y >= 0; --y) {
            for (int x0 = 0; x0 < c.width; x0 += 8) {
                unsigned bits = 0;
                for (int x = x0; x < x0 + 8; ++x)
                    bits = (bits << 1) | (c.at(x, y) == 0 ? 1u : 0u);
                b.append(char(bits));
            }
        }
    }
    return b;
}

QByteArray bmpFile(const Canvas &c)
{
    const QByteArray body = dib(c, c.height, false);
    const unsigned pixelOffset = 14 + 40 + 256 * 4;
    QByteArray b("BM");
    put32(b, unsigned(14 + body.size()));
    put32(b, 0);
    put32(b, pixelOffset);
    return b + body;
}

// An .ico holding each canvas as an 8-bit image with its transparency mask.
QByteArray icoFile(const std::vector<Canvas> &images)
{
    QByteArray directory;
    QByteArray bodies;
    put16(directory, 0);
    put16(directory, 1); // an icon
    put16(directory, unsigned(images.size()));
    const unsigned first = unsigned(6 + 16 * images.size());
    for (const Canvas &c : images) {
        const QByteArray body = dib(c, c.height * 2, true);
        directory.append(char(c.width & 0xFF)).append(char(c.height & 0xFF));
        directory.append(char(0)).append(char(0));
        put16(directory, 1);
        put16(directory, 8);
        put32(directory, unsigned(body.size()));
        put32(directory, first + unsigned(bodies.size()));
        bodies += body;
    }
    return directory + bodies;
}

QByteArray pngFile(const Canvas &c)
{
    QImage image(c.width, c.height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (const Rgb &rgb : Palette)
        table.append(qRgb(rgb[0], rgb[1], rgb[2]));
    table[0] = qRgba(0, 0, 0, 0);
    image.setColorTable(table);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            image.setPixel(x, y, c.at(x, y));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        std::fprintf(stderr,
                     "makeicons: cannot write %s: %s\n",
                     qPrintable(QDir::toNativeSeparators(path)),
                     qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeicons OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QFile::decodeName(argv[1]));
    bool ok = true;
    for (int n = 1; n <= 48; ++n)
        ok &= writeFile(out.filePath(QStringLiteral("BITMAP_%1.bmp").arg(n)),
                        bmpFile(drawPicture(n)));
    ok &= writeFile(out.filePath("ZarnUnitEditor.png"), pngFile(drawAppIcon(32)));
    std::vector<Canvas> icoImages;
    for (int size : {16, 24, 32, 48, 64})
        icoImages.push_back(drawAppIcon(size));
    ok &= writeFile(out.filePath("ZarnUnitEditor.ico"), icoFile(icoImages));
    // The sizes desktops ask for, in the hicolor theme's layout.
    for (int size : IconThemeSizes) {
        const QString folder = QStringLiteral("hicolor/%1x%1/").arg(size);
        ok &= out.mkpath(folder + QStringLiteral("apps"))
              && out.mkpath(folder + QStringLiteral("mimetypes"));
        ok &= writeFile(out.filePath(folder + QStringLiteral("apps/net.zarn.uniteditor.png")),
                        pngFile(drawAppIcon(size)));
        ok &= writeFile(out.filePath(folder + QStringLiteral("apps/net.zarn.unittable.png")),
                        pngFile(drawTableIcon(size)));
        ok &= writeFile(
            out.filePath(folder + QStringLiteral("mimetypes/application-x-zarn-unit.png")),
            pngFile(drawFileIcon(size)));
    }
    return ok ? 0 : 1;
}
