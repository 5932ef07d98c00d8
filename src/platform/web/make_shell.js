// Writes the page template that emcc fills in: the MD5 library and the window's icon
// go into the page itself, so that the page requests nothing else.
// Usage: node make_shell.js TEMPLATE MD5_LIBRARY ICON_PNG OUT
'use strict';
const fs = require('fs');
const [template, library, icon, out] = process.argv.slice(2);
const md5 = fs.readFileSync(library, 'utf8').replace(/<\/script/gi, '<\\/script');
const iconUrl = 'data:image/png;base64,' + fs.readFileSync(icon).toString('base64');
const page = fs.readFileSync(template, 'utf8')
                 .replace('@ICON@', () => iconUrl)
                 .replace('@MD5_LIBRARY@', () => md5);
fs.writeFileSync(out, page);
