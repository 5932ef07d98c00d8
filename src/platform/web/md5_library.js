// MD5 for the module (digest_web.cpp), from spark-md5: bundled into the page, and
// required from node_modules where the module runs under node (the unit tests).
mergeInto(LibraryManager.library, {
  yh_md5: function(bytes, length, digest) {
    // Its raw form is a string of 16 byte values.
    var md5 = typeof SparkMD5 !== 'undefined' ? SparkMD5 : require('spark-md5');
    var raw = md5.ArrayBuffer.hash(HEAPU8.slice(bytes, bytes + length).buffer, true);
    for (var i = 0; i < 16; ++i) HEAPU8[digest + i] = raw.charCodeAt(i);
  },
});
