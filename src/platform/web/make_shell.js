// Writes the page template that emcc fills in: the MD5 library and the window's icon
// go into the page itself, so that the page requests nothing else. The icon is its
// drawing (SVG, without its comments), a fifth of the PNG's bytes and sharp at any
// pixel ratio.
// Usage: node make_shell.js TEMPLATE MD5_LIBRARY ICON_SVG OUT
'use strict';
const fs = require('fs');
const [template, library, icon, out] = process.argv.slice(2);
const md5 = fs.readFileSync(library, 'utf8').replace(/<\/script/gi, '<\\/script');
const drawing = fs.readFileSync(icon, 'utf8').replace(/<\?xml[^>]*\?>/, '')
                    .replace(/<!--[\s\S]*?-->/g, '').replace(/>\s+</g, '><').replace(/\s+/g, ' ').trim();
const iconUrl = 'data:image/svg+xml,' + encodeURIComponent(drawing).replace(/%20/g, ' ')
                    .replace(/%3D/g, '=').replace(/%3A/g, ':').replace(/%2F/g, '/').replace(/%22/g, "'");
const page = fs.readFileSync(template, 'utf8')
                 .replace('@ICON@', () => iconUrl)
                 .replace('@MD5_LIBRARY@', () => md5);
fs.writeFileSync(out, page);
