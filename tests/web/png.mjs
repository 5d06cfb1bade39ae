// The pixels of a browser's screenshot: a PNG of 8-bit RGB or RGBA,
// not interlaced, as Chromium, Firefox and WebKitGTK write them.
//
//   const image = readPng(fs.readFileSync(file));   // {width, height, pixel(x, y)}
//   samePixels(a, boxA, b, boxB, tolerance)           // null, or where they differ
import zlib from "node:zlib";

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]);

export function readPng(bytes) {
    if (!bytes.subarray(0, 8).equals(SIGNATURE)) throw new Error("not a PNG");
    let width = 0, height = 0, channels = 0;
    const data = [];
    for (let at = 8; at < bytes.length;) {
        const length = bytes.readUInt32BE(at);
        const type = bytes.toString("latin1", at + 4, at + 8);
        const body = bytes.subarray(at + 8, at + 8 + length);
        at += 12 + length;
        if (type === "IHDR") {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            const [depth, colour, , , interlace] = body.subarray(8);
            channels = {2: 3, 6: 4}[colour];
            if (depth !== 8 || !channels || interlace !== 0)
                throw new Error(`a PNG of depth ${depth}, colour type ${colour}, interlace ${interlace}`);
        } else if (type === "IDAT") {
            data.push(body);
        } else if (type === "IEND") {
            break;
        }
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const pixels = Buffer.alloc(stride * height);
    // Each row: a filter byte, then the row's bytes as differences from
    // its neighbours to the left (a), above (b) and above left (c).
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let x = 0; x < stride; ++x) {
            const a = x >= channels ? pixels[y * stride + x - channels] : 0;
            const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
            const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
            const p = a + b - c;
            const nearest = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a :
                Math.abs(p - b) <= Math.abs(p - c) ? b : c;
            const predicted = [0, a, b, (a + b) >> 1, nearest][filter];
            if (predicted === undefined) throw new Error(`a PNG row with filter ${filter}`);
            pixels[y * stride + x] = row[x] + predicted;
        }
    }
    // The pixel at (x, y) as [red, green, blue].
    const pixel = (x, y) => Array.from(pixels.subarray((y * width + x) * channels, (y * width + x) * channels + 3));
    return {width, height, pixel};
}

// Whether the box {x, y, width, height} of image `a` holds the same pixels
// as the box of the same size at `b`'s {x, y} in image `b`, each channel
// within `tolerance` levels: null, or the first pixel that differs and how
// many do.
export function samePixels(a, boxA, b, boxB, tolerance = 0) {
    if (boxA.width !== boxB.width || boxA.height !== boxB.height)
        return `boxes of ${boxA.width} x ${boxA.height} and ${boxB.width} x ${boxB.height} px`;
    let first = null, count = 0;
    for (let y = 0; y < boxA.height; ++y) {
        for (let x = 0; x < boxA.width; ++x) {
            const one = a.pixel(boxA.x + x, boxA.y + y), other = b.pixel(boxB.x + x, boxB.y + y);
            if (one.every((value, i) => Math.abs(value - other[i]) <= tolerance)) continue;
            ++count;
            first = first || `(${x}, ${y}) is rgb(${one}), not rgb(${other})`;
        }
    }
    return count ? `${count} pixels differ; the first: ${first}` : null;
}
