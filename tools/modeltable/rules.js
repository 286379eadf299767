'use strict';
// The rules by which the object model's answer differs from Node's, in the words the data's
// comments use. A case names each rule whose absence would change its answer (modelrealm.js).

const RULES = {
    numberText: 'A number prints in exponent form only when its point lies more than 20 places beyond its last ' +
        'significant digit (or 6 or more places before its first), not more than 21 places beyond its first',
    toNumberSpace: 'Text-to-number reading skips as white space the format (Cf), spacing-mark (Mc), surrogate and ' +
        'private-use characters too, and of the ASCII ones only space, tab, line end, return, vertical tab, form feed',
    toNumberHex: 'A hexadecimal text reads into a 32-bit signed integer, wrapping past 0x7FFFFFFF',
    toNumberEdition: 'Text-to-number reading takes decimal texts, 0x hexadecimal and Infinity only (no 0b or 0o, as ' +
        'in ECMA-262 5.1)',
    int32: 'ToInt32 and ToUint32 take the number toward zero as a 64-bit integer: magnitudes from 2^63 give 0',
    errorMessage: "A thrown error's message is the model's own text",
    codePointOrder: 'Texts compare by Unicode code points, not by UTF-16 code units',
    functionText: 'Function.prototype.toString gives "function () {}" for every function',
    dateUnimplemented: 'Date.prototype members other than toISOString raise ReferenceError "unimplemented function"',
    dateNoClip: 'The Date constructor of one argument keeps its time value unclipped',
    dateUtc: 'All dates are UTC: the Date constructor of two to seven arguments is Date.UTC, whose missing ' +
        'arguments count as year 0, month 0, day 1 and time 0, a year from 0 to 99 meaning 1900 onward',
    dateParse: 'Date.parse reads as much of YYYY-MM-DDTHH:mm:ss.sss with a numeric offset as the text matches; ' +
        'the fields it does not reach keep 1970-01-01T00:00:00.000+00:00, and a month past 12 runs into the next year',
    dateIso: 'toISOString prints the year with at least four digits and no sign',
    isoOfAnyValue: 'toISOString prints the value of any object that holds one of its own (a Number object too) as ' +
        'a time, and throws RangeError "NoMessage" for an object without one',
    mathReadOnly: 'Math\'s functions cannot be written, enumerated or deleted',
    dateArguments: 'Date.UTC and the Date constructor read their arguments as the engine\'s built-ins read a real: ' +
        'NaN and the infinities count as 0',
    jsonIntegers: 'JSON.parse reads a number without a point or an exponent as a 64-bit integer (-0 is 0)',
    undefinedIsAbsent: 'An own property holding undefined counts as absent for o[name] = v, which defines it ' +
        'anew, for Object.getOwnPropertyDescriptor, which gives undefined, and for propertyIsEnumerable',
    memberStoreAssigns: 'o.name = v on an object that holds no property of that name in the slot of its variable ' +
        'assigns as o[name] = v does: an inherited setter runs (as in ECMA-262)',
    inheritedAccessorThis: 'o.name runs an inherited getter, and o[name] = v an inherited setter, with o (as ' +
        'ECMA-262 does), not with the prototype that holds the accessor',
    elementGetterThis: 'o[name] runs an inherited getter with the prototype that holds it (o.name with o)',
    functionPrototypeClass: 'The Function prototype\'s class is "[[Function]]": Function.prototype.toString ' +
        'refuses it with TypeError "NoMessage"',
    errorToStringClass: 'Error.prototype.toString throws TypeError "NoMessage" for an object whose class is not ' +
        '"Error"',
    globalThis: 'A function called with a this of null or undefined (call, apply) runs with the global scope ' +
        'object as this',
    dateNow: 'Date.now counts whole seconds (its milliseconds are always 0)',
    objectNoMessage: 'The Object constructor\'s members throw TypeError "NoMessage" for a first argument that is not ' +
        'an object (ECMA-262 5.1)',
    objectOrder: 'Own properties are visited in the order of their hash buckets (the CRC of the name, its low six ' +
        'bits), the newest of a bucket first; an array\'s elements come before them',
    sealedEnumerable: 'Object.isSealed and Object.isFrozen look at the enumerable properties only',
    numberedBools: 'Object.prototype.propertyIsEnumerable and isPrototypeOf answer the numbers 1 and 0',
    objectClass: 'Object.prototype.toString names the class the model gives: "Object" for JSON, "[[Array]]", ' +
        '"[[String]]" and "[[Function]]" for those prototypes, "Date" for the Date prototype',
    toFixed: 'toFixed writes values below 1e21 (large negative ones too) with the C library\'s "%.*f": exact ' +
        'digits, a tie rounded to even, negative zero with its sign; from 1e21 up the shortest text',
    toFixedLarge: 'toFixed writes a number of magnitude 1e21 or more, a negative one too, as its shortest text ' +
        '(the model keeps large negatives from needing hundreds of digits)',
    toExponential: 'toExponential writes with the C library\'s "%.*e": five digits by default, a tie rounded to ' +
        'even, an exponent of at least two digits',
    toPrecision: 'toPrecision writes with the C library\'s "%.*g" (trailing zeros dropped, exponent form below ' +
        '1e-4), padded with "%.*f" when the text is shorter than the precision and has no point; 21 is refused',
    digitsRange: 'toFixed, toExponential and toPrecision refuse a digit count above 20',
    radix: 'toString with a radix writes the digits of the integer part by repeated division and those of the ' +
        'fraction by repeated multiplication, as the model does (ECMA-262 leaves the text to the implementation)',
    radixOne: 'Number.prototype.toString uses a radix only when it is the one argument',
    localeNumber: 'Number.prototype.toLocaleString prints as toString',
    parseSpace: 'parseInt and parseFloat skip only tab, line end, form feed, return and space',
    parseInt32: 'parseInt reads its digits into a 32-bit integer, wrapping, and gives +0 for a negative zero',
    parseFloatInfinity: 'parseFloat reads decimal numbers only: Infinity and a number past the largest double give NaN',
    mathRound: 'Math.round rounds to the nearest 32-bit integer with halves to even; NaN and numbers outside the ' +
        '32-bit range give -2147483648',
    mathSignedZero: 'Math.max and Math.min keep the first of +0 and -0 they see',
    mathPow: 'Math.pow tests whether the exponent is an odd integer on its 32-bit truncation: an integral exponent ' +
        'past the 32-bit range with a negative base gives NaN',
    charCodeAtOutside: 'charCodeAt outside the text gives 0',
    lastIndexOf: 'String.prototype.lastIndexOf takes ToInteger of a second argument that is given (NaN and ' +
        'undefined count as 0)',
    localeCompare: 'localeCompare compares the UTF-8 bytes and answers -1, 0 or 1',
    replaceBytes: 'replace finds and splices the text by UTF-8 bytes, and passes a replacement function the byte ' +
        'offset of the match',
    splitBytes: 'split works on UTF-8 bytes: an empty separator splits every byte, a character of several bytes ' +
        'into pieces of one',
    splitUndefined: 'split reads an undefined separator as the text "undefined" and an undefined limit as 0',
    simpleCase: 'toLowerCase and toUpperCase map each code point by its simple (one-to-one) case mapping',
    trim: 'trim removes only tab, line end, form feed, return, space, no-break space and the line and paragraph ' +
        'separators',
    noZeroCharacter: 'A text cannot hold the character 0: String.fromCharCode leaves it out',
    fromCharCode: 'String.fromCharCode drops a high surrogate not followed by a low one in the next argument',
    stringObject: 'A String object\'s toString and valueOf throw TypeError "NoMessage" unless its class is ' +
        '"String" (the String prototype\'s is "[[String]]")',
    joinUndefined: 'join with an explicit undefined separator joins with the text "undefined"',
    copiedLength: 'slice and splice give an array whose length is one past the last element they copied (holes are ' +
        'not copied)',
    sortUndefined: 'sort with an explicit undefined comparator throws TypeError',
    arrayPrototypeClass: 'The Array prototype\'s class is "[[Array]]": it is not an array',
    reduceHole: 'reduce and reduceRight without a start begin with the first element even when it is a hole ' +
        '(undefined)',
    deleteUndefined: 'Deleting an array\'s element below its length leaves undefined in its place, not a hole',
    arrayTextIndex: 'An array reads a text key made of decimal digits only ("01" too), or the empty text, as the ' +
        'element of that index',
    emptyIndexName: 'An array reads the empty name as index 0',
    joinHoles: 'join writes nothing for a hole and no separator after it',
    arrayStoreAttributes: 'An element stored into an array (push, index store, the Array constructor, and the ' +
        'arrays that concat, slice, splice, map, filter and split make) is not enumerable',
    arrayLengthGrows: 'Setting an array\'s length higher makes the new elements undefined, not holes',
    arrayConstructorOne: 'The Array constructor of one argument makes that many holes, whatever the argument\'s ' +
        'kind (a fraction is truncated)',
    concatStrings: 'concat adds every item that is not an array as its text, and leaves out the holes of arrays',
    sortQuick: 'sort is the model\'s quicksort (middle element first, not stable); the default order compares ' +
        'texts byte by byte, undefined last; a comparator\'s result is truncated to an integer',
    indexOfNegative: 'indexOf and lastIndexOf find nothing from a negative fromIndex',
    arrayIndexOwn: 'An array reads an index at or beyond its length as an own property holding undefined',
    equalityHint: '== converts an object operand valueOf first, a Date too (ECMA-262 asks a Date toString first)',
    errorAttributes: 'An error object holds its name and message as its own properties, neither enumerable nor ' +
        'configurable (ECMA-262 gives it its message only, configurable)',
    errorWritable: 'An error object\'s name and message are writable, so that an error whose name is set to the ' +
        'empty string prints its message alone',
    jsonSpacing: 'JSON.stringify writes json-c\'s spaced text: "{ }" for no members, else a space after "{", ' +
        'after ":" and after each ",", and before "}"',
    jsonNumbers: 'JSON.stringify writes a number with "%.17g" (".0" after a whole number), NaN and the infinities ' +
        'by name',
    jsonEscapes: 'JSON.stringify escapes "/" in a text as "\\/"',
    jsonValues: 'JSON.stringify writes an array as an object of its elements, a member holding undefined as "{ }", ' +
        'and one holding a boolean, null, an object or an array as null',
    jsonParse: 'JSON.parse builds its object from json-c\'s parse: booleans become 1 and 0, arrays and null 0',
    jsonErrors: 'JSON.parse throws SyntaxError "JSON.parse - unexpected non-whitespace character at pos N of ' +
        'input" where json-c stopped before the end of the text, else "JSON.parse - error parsing input data" when ' +
        'json-c failed',
    jsonDepth: 'JSON.parse takes objects nested up to 1000 deep (json-c\'s tokenizer made for that depth, not its ' +
        'default of 32)',
    unimplemented: 'Members the model names but does not implement raise ReferenceError "unimplemented function"',
    scriptNew: 'new of a script function keeps the new object even when the script returns another, and gives it ' +
        'a null prototype when the function\'s prototype is not an object',
    comparatorNoThis: 'Callbacks of the array methods given a this-value that is not an object run with none',
};

// The rules by which the runner departs from the object model's own word (where the word is
// faulty or leaves the choice open) and answers as ECMA-262 does: switched off, the model answers
// otherwise than Node.
RULES.departures = [RULES.inheritedAccessorThis, RULES.memberStoreAssigns, RULES.jsonDepth, RULES.toFixedLarge,
    RULES.errorWritable];

module.exports = RULES;
