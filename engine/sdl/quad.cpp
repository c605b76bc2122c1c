#include "engine/sdl/quad.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Corners of a quad cut by a window's four edges and then a tile's four.
constexpr int max_outline = 12;
// SDL's software renderer fills a triangle with 32-bit sums of its area in pixels (in fixed point)
// times texel coordinates: past 2^31 they wrap, and it reads far outside the picture (a sprite
// taller than the window at 1280x720 crashed it) or maps it wrong near its far edge. A triangle's
// area in pixels times its picture's longer side stays below this: pieces of 64 pixels a side of
// a picture 4096 pixels long, where pieces of 128 of one 2900 pixels long already mapped wrong.
constexpr float safe_area_times_side = 6'000'000;

// The part of a convex outline inside the rectangle [x0, x1] x [y0, y1], with its texture
// coordinates (Sutherland-Hodgman against each edge); returns the corner count (at most n + 4).
int clip_to_rect(const SDL_Vertex* in, int n, SDL_FRect r, SDL_Vertex (&out)[max_outline]) {
    SDL_Vertex poly[max_outline], next[max_outline];
    std::copy(in, in + n, poly);
    // Each edge as (axis, limit, keep below): x >= x0, x <= x1, y >= y0, y <= y1.
    const struct {
        bool y;
        float limit;
        bool below;
    } edges[4] = {{false, r.x, false}, {false, r.x + r.w, true}, {true, r.y, false}, {true, r.y + r.h, true}};
    for (const auto& e : edges) {
        auto at = [&](const SDL_Vertex& p) { return e.y ? p.position.y : p.position.x; };
        auto inside = [&](const SDL_Vertex& p) { return e.below ? at(p) <= e.limit : at(p) >= e.limit; };
        int m = 0;
        for (int i = 0; i < n && m + 2 <= max_outline; ++i) {
            const SDL_Vertex& a = poly[i];
            const SDL_Vertex& b = poly[(i + 1) % n];
            if (inside(a)) next[m++] = a;
            if (inside(a) != inside(b)) {
                float t = (e.limit - at(a)) / (at(b) - at(a));
                SDL_Vertex c = a;
                c.position = {a.position.x + t * (b.position.x - a.position.x),
                              a.position.y + t * (b.position.y - a.position.y)};
                c.tex_coord = {a.tex_coord.x + t * (b.tex_coord.x - a.tex_coord.x),
                               a.tex_coord.y + t * (b.tex_coord.y - a.tex_coord.y)};
                next[m++] = c;
            }
        }
        n = m;
        std::copy(next, next + n, poly);
    }
    for (int i = 0; i < n; ++i) // what the cut's rounding puts a hair past the picture's edge
        poly[i].tex_coord = {std::clamp(poly[i].tex_coord.x, 0.0f, 1.0f),
                             std::clamp(poly[i].tex_coord.y, 0.0f, 1.0f)};
    std::copy(poly, poly + n, out);
    return n;
}

// Draws a convex outline as a fan of triangles.
void draw_outline(SDL_Renderer* renderer, SDL_Texture* tex, const SDL_Vertex* v, int n) {
    if (n < 3) return;
    int fan[3 * (max_outline - 2)];
    for (int i = 1; i + 1 < n; ++i) {
        fan[3 * i - 3] = 0;
        fan[3 * i - 2] = i;
        fan[3 * i - 1] = i + 1;
    }
    SDL_RenderGeometry(renderer, tex, v, n, fan, 3 * (n - 2));
}

// SDL's software renderer takes two triangles that make an upright rectangle for one scaled blit,
// and cuts the rectangle's place and size to whole pixels each on its own: a piece from x 10.3 to
// 108 then ends at pixel 106 and the next starts at 108, with a column of background between. A
// blit cannot turn a picture a quarter either: it draws it mirrored. So an outline that is an
// upright rectangle gets its edges on whole pixels (where pixel centres put GL's edges), its
// texture coordinates moved with them; one whose picture lies turned a quarter in it is drawn as
// four triangles about its middle, which SDL never takes for a rectangle.
void draw_outline_software(SDL_Renderer* renderer, SDL_Texture* tex, const SDL_Vertex* v, int n) {
    if (n < 3) return;
    float x0 = v[0].position.x, y0 = v[0].position.y, x1 = x0, y1 = y0;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, v[i].position.x);
        y0 = std::min(y0, v[i].position.y);
        x1 = std::max(x1, v[i].position.x);
        y1 = std::max(y1, v[i].position.y);
    }
    // The rectangle's corners in order from its top left, each with the texture coordinate of the
    // outline's corner there; an outline with a corner elsewhere, or without one at each (a right
    // triangle), is no upright rectangle.
    constexpr float near = 1e-3f;
    const SDL_FPoint box[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    SDL_FPoint uv[4];
    int found = 0;
    for (int i = 0; i < n; ++i) {
        int k = 0;
        while (k < 4 &&
               (std::fabs(v[i].position.x - box[k].x) > near || std::fabs(v[i].position.y - box[k].y) > near))
            ++k;
        if (k == 4) break;
        uv[k] = v[i].tex_coord;
        found |= 1 << k;
    }
    if (found != 15) {
        draw_outline(renderer, tex, v, n);
        return;
    }
    auto same = [](float a, float b) { return std::fabs(a - b) < 1e-6f; };
    if (!same(uv[0].x, uv[3].x) || !same(uv[0].y, uv[1].y)) {
        SDL_Vertex fan[5];
        fan[0] = v[0];
        fan[0].position = {(x0 + x1) / 2, (y0 + y1) / 2};
        fan[0].tex_coord = {(uv[0].x + uv[2].x) / 2, (uv[0].y + uv[2].y) / 2};
        for (int k = 0; k < 4; ++k) {
            fan[k + 1] = v[0];
            fan[k + 1].position = box[k];
            fan[k + 1].tex_coord = uv[k];
        }
        const int around[12] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
        SDL_RenderGeometry(renderer, tex, fan, 5, around, 12);
        return;
    }
    // Pixel i is inside when its centre i + 0.5 is: edges at ceil(x - 0.5).
    auto edge = [](float x) { return std::ceil(x - 0.5f); };
    float px0 = edge(x0), py0 = edge(y0), px1 = edge(x1), py1 = edge(y1);
    if (px0 >= px1 || py0 >= py1) return;
    auto along = [](float a, float b, float ta, float tb, float t) {
        return b > a ? std::clamp(ta + (t - a) / (b - a) * (tb - ta), 0.0f, 1.0f) : ta;
    };
    float u0 = along(x0, x1, uv[0].x, uv[1].x, px0), u1 = along(x0, x1, uv[0].x, uv[1].x, px1);
    float v0 = along(y0, y1, uv[0].y, uv[3].y, py0), v1 = along(y0, y1, uv[0].y, uv[3].y, py1);
    SDL_Vertex rect[4];
    const SDL_FPoint at[4] = {{px0, py0}, {px1, py0}, {px1, py1}, {px0, py1}};
    const SDL_FPoint tex_at[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int k = 0; k < 4; ++k) {
        rect[k] = v[0];
        rect[k].position = at[k];
        rect[k].tex_coord = tex_at[k];
    }
    draw_outline(renderer, tex, rect, 4);
}

} // namespace

void draw_quad(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex (&v)[4], Vec2 out,
               bool software) {
    // Only what the output shows is handed to the renderer, so none sizes its work by the whole
    // quad (the software one would ask for gigabytes for one far larger than the window).
    SDL_Vertex part[max_outline];
    int n = clip_to_rect(v, 4, {0, 0, out.x, out.y}, part);
    if (!software) {
        draw_outline(renderer, texture, part, n);
        return;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    float side = static_cast<float>(std::max({tw, th, 1}));
    // Twice the outline's area: every triangle of its fan is within it.
    float area = 0;
    for (int i = 0; i < n; ++i) {
        const SDL_FPoint& a = part[i].position;
        const SDL_FPoint& b = part[(i + 1) % n].position;
        area += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area) * side < safe_area_times_side) {
        draw_outline_software(renderer, texture, part, n);
        return;
    }
    // Square pieces, each of two triangles half its area.
    float tile = std::max(8.0f, std::floor(std::sqrt(2 * safe_area_times_side / side)));
    float x0 = out.x, y0 = out.y, x1 = 0, y1 = 0;
    for (int i = 0; i < n; ++i) {
        x0 = std::min(x0, part[i].position.x);
        y0 = std::min(y0, part[i].position.y);
        x1 = std::max(x1, part[i].position.x);
        y1 = std::max(y1, part[i].position.y);
    }
    for (float ty = std::floor(y0 / tile) * tile; ty < y1; ty += tile)
        for (float tx = std::floor(x0 / tile) * tile; tx < x1; tx += tile) {
            SDL_Vertex piece[max_outline];
            int m = clip_to_rect(part, n, {tx, ty, tile, tile}, piece);
            draw_outline_software(renderer, texture, piece, m);
        }
}

} // namespace engine
