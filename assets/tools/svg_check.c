/* Loads each SVG given on the command line with SDL2_image (the same
 * loader the game uses) and writes what it rasterised to OUTDIR/<name>.png.
 * Exits non-zero if any file fails to load or comes out empty.
 * Build: cc svg_check.c $(pkg-config --cflags --libs sdl2 SDL2_image) -o svg_check
 * Usage: svg_check OUTDIR file.svg...                                    */
#include <SDL.h>
#include <SDL_image.h>
#include <stdio.h>
#include <string.h>

static int opaque_pixels(SDL_Surface *s)
{
    SDL_Surface *c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    int n = 0;
    if (!c) return -1;
    SDL_LockSurface(c);
    for (int y = 0; y < c->h; ++y) {
        const Uint8 *row = (const Uint8 *)c->pixels + y * c->pitch;
        for (int x = 0; x < c->w; ++x)
            if (row[x * 4 + 3] > 0) ++n;
    }
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    return n;
}

int main(int argc, char **argv)
{
    int failures = 0;
    if (argc < 3) {
        fprintf(stderr, "usage: %s OUTDIR file.svg...\n", argv[0]);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        SDL_Surface *s = IMG_Load(argv[i]);
        if (!s) {
            fprintf(stderr, "FAIL %s: %s\n", argv[i], IMG_GetError());
            ++failures;
            continue;
        }
        int n = opaque_pixels(s);
        const char *base = strrchr(argv[i], '/');
        base = base ? base + 1 : argv[i];
        /* name the preview after the folder too: main_play.png */
        char name[512];
        const char *dir_end = base > argv[i] ? base - 1 : NULL;
        const char *dir = argv[i];
        if (dir_end) {
            const char *p = dir_end;
            while (p > argv[i] && p[-1] != '/') --p;
            dir = p;
            snprintf(name, sizeof name, "%s/%.*s_%s.png", argv[1],
                     (int)(dir_end - dir), dir, base);
        } else {
            snprintf(name, sizeof name, "%s/%s.png", argv[1], base);
        }
        char *dot = strstr(name, ".svg.png");
        if (dot) strcpy(dot, ".png");
        if (n <= 0) {
            fprintf(stderr, "FAIL %s: nothing drawn\n", argv[i]);
            ++failures;
        } else if (IMG_SavePNG(s, name) != 0) {
            fprintf(stderr, "FAIL %s: %s\n", name, IMG_GetError());
            ++failures;
        } else {
            printf("ok   %s %dx%d -> %s\n", argv[i], s->w, s->h, name);
        }
        SDL_FreeSurface(s);
    }
    return failures ? 1 : 0;
}
