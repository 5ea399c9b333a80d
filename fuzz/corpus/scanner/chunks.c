/* large file: read in chunks */
int main()
{
  /* The whole call chain hangs from this one call. main calls f0, and each function from f0 to
     f570 names the next one, so 571 functions are reached one below another. f0 is used here
     before it is defined, as every later f function is, so a reader has to keep a called name open
     until its definition turns up. */
  f0();
}
/* Every function line sets the same two traps: an opening brace inside a comment and a closing
   brace inside a string, neither of which is part of the code. Counting both by mistake still ends
   at depth 0 (1, 2, 1, 0), so the error would hide. Counting only the one in the comment leaves
   the body open at depth 1, and counting only the one in the string closes the body early, with
   one closing brace left over. */
void f0() { if (x0) f1(); /* { */ s("}"); }
/* The label stands at file level, after the body of f0 has closed, which standard C does not
   allow: this text is input to be read, not a program to be built. The name appears twice, before
   a colon where it is defined and after goto where it is used, and the jump goes to its own line,
   so each pair is complete in itself. */
lab0: goto lab0;
/* The keyword if is followed by a parenthesis just as the calls of f2 and s are. Taken for a name,
   it would add a false call to each of the 571 functions. The condition x1 has no parenthesis
   after it, so it does not have the form of a call, and none of the x names is declared in this
   file. */
void f1() { if (x1) f2(); /* { */ s("}"); }
lab1: goto lab1;
/* s is called once in every f function and defined nowhere in this file. It is the one name here
   with many callers, 571 of them, while each f name is called from a single place. */
void f2() { if (x2) f3(); /* { */ s("}"); }
lab2: goto lab2;
void f3() { if (x3) f4(); /* { */ s("}"); }
lab3: goto lab3;
void f4() { if (x4) f5(); /* { */ s("}"); }
lab4: goto lab4;
void f5() { if (x5) f6(); /* { */ s("}"); }
lab5: goto lab5;
void f6() { if (x6) f7(); /* { */ s("}"); }
lab6: goto lab6;
/* This line starts at 483, so the first 512 bytes end inside its comment, right before the opening
   brace. A reader that works in blocks of 512 bytes would meet that brace as the first byte of the
   next block, and could only skip it by remembering that a comment is still open. */
void f7() { if (x7) f8(); /* { */ s("}"); }
lab7: goto lab7;
void f8() { if (x8) f9(); /* { */ s("}"); }
lab8: goto lab8;
/* The called name has two digits here while the function's own has one, so this line is a byte
   longer than those before it: 45 bytes, and 62 with its label line. f10 therefore starts at 56 +
   9 * 61 + 62 = 667. */
void f9() { if (x9) f10(); /* { */ s("}"); }
lab9: goto lab9;
void f10() { if (x10) f11(); /* { */ s("}"); }
lab10: goto lab10;
void f11() { if (x11) f12(); /* { */ s("}"); }
lab11: goto lab11;
void f12() { if (x12) f13(); /* { */ s("}"); }
lab12: goto lab12;
void f13() { if (x13) f14(); /* { */ s("}"); }
lab13: goto lab13;
void f14() { if (x14) f15(); /* { */ s("}"); }
lab14: goto lab14;
void f15() { if (x15) f16(); /* { */ s("}"); }
lab15: goto lab15;
void f16() { if (x16) f17(); /* { */ s("}"); }
lab16: goto lab16;
void f17() { if (x17) f18(); /* { */ s("}"); }
lab17: goto lab17;
void f18() { if (x18) f19(); /* { */ s("}"); }
lab18: goto lab18;
void f19() { if (x19) f20(); /* { */ s("}"); }
lab19: goto lab19;
/* Sorted as text, f20 comes between f2 and f3, and f200 will come right after f20. A list of these
   functions ordered by name therefore does not follow the order of the file, nor the order in
   which they call each other. */
void f20() { if (x20) f21(); /* { */ s("}"); }
lab20: goto lab20;
void f21() { if (x21) f22(); /* { */ s("}"); }
lab21: goto lab21;
void f22() { if (x22) f23(); /* { */ s("}"); }
lab22: goto lab22;
void f23() { if (x23) f24(); /* { */ s("}"); }
lab23: goto lab23;
void f24() { if (x24) f25(); /* { */ s("}"); }
lab24: goto lab24;
void f25() { if (x25) f26(); /* { */ s("}"); }
lab25: goto lab25;
void f26() { if (x26) f27(); /* { */ s("}"); }
lab26: goto lab26;
void f27() { if (x27) f28(); /* { */ s("}"); }
lab27: goto lab27;
void f28() { if (x28) f29(); /* { */ s("}"); }
lab28: goto lab28;
void f29() { if (x29) f30(); /* { */ s("}"); }
lab29: goto lab29;
void f30() { if (x30) f31(); /* { */ s("}"); }
lab30: goto lab30;
void f31() { if (x31) f32(); /* { */ s("}"); }
lab31: goto lab31;
void f32() { if (x32) f33(); /* { */ s("}"); }
lab32: goto lab32;
void f33() { if (x33) f34(); /* { */ s("}"); }
lab33: goto lab33;
void f34() { if (x34) f35(); /* { */ s("}"); }
lab34: goto lab34;
void f35() { if (x35) f36(); /* { */ s("}"); }
lab35: goto lab35;
void f36() { if (x36) f37(); /* { */ s("}"); }
lab36: goto lab36;
void f37() { if (x37) f38(); /* { */ s("}"); }
lab37: goto lab37;
void f38() { if (x38) f39(); /* { */ s("}"); }
lab38: goto lab38;
void f39() { if (x39) f40(); /* { */ s("}"); }
lab39: goto lab39;
void f40() { if (x40) f41(); /* { */ s("}"); }
lab40: goto lab40;
void f41() { if (x41) f42(); /* { */ s("}"); }
lab41: goto lab41;
void f42() { if (x42) f43(); /* { */ s("}"); }
lab42: goto lab42;
void f43() { if (x43) f44(); /* { */ s("}"); }
lab43: goto lab43;
void f44() { if (x44) f45(); /* { */ s("}"); }
lab44: goto lab44;
void f45() { if (x45) f46(); /* { */ s("}"); }
lab45: goto lab45;
/* The line starts at 3,043, and byte 3,072 is the slash that opens its comment. The call of f47 is
   complete in the first 3,072 bytes, and the next block of that size would start with the comment
   mark itself. */
void f46() { if (x46) f47(); /* { */ s("}"); }
lab46: goto lab46;
void f47() { if (x47) f48(); /* { */ s("}"); }
lab47: goto lab47;
void f48() { if (x48) f49(); /* { */ s("}"); }
lab48: goto lab48;
void f49() { if (x49) f50(); /* { */ s("}"); }
lab49: goto lab49;
void f50() { if (x50) f51(); /* { */ s("}"); }
lab50: goto lab50;
void f51() { if (x51) f52(); /* { */ s("}"); }
lab51: goto lab51;
void f52() { if (x52) f53(); /* { */ s("}"); }
lab52: goto lab52;
void f53() { if (x53) f54(); /* { */ s("}"); }
lab53: goto lab53;
void f54() { if (x54) f55(); /* { */ s("}"); }
lab54: goto lab54;
void f55() { if (x55) f56(); /* { */ s("}"); }
lab55: goto lab55;
void f56() { if (x56) f57(); /* { */ s("}"); }
lab56: goto lab56;
void f57() { if (x57) f58(); /* { */ s("}"); }
lab57: goto lab57;
void f58() { if (x58) f59(); /* { */ s("}"); }
lab58: goto lab58;
void f59() { if (x59) f60(); /* { */ s("}"); }
lab59: goto lab59;
void f60() { if (x60) f61(); /* { */ s("}"); }
lab60: goto lab60;
void f61() { if (x61) f62(); /* { */ s("}"); }
/* The first 4,096 bytes end inside this line, which starts at 4,080: the last name is cut after
   lab6, with the 1 still to come. The cut is a treacherous one, because lab6 is a label of this
   file too. A reader that ended a name at the end of its block would record a jump to the wrong
   label and then meet a stray number. */
lab61: goto lab61;
void f62() { if (x62) f63(); /* { */ s("}"); }
lab62: goto lab62;
void f63() { if (x63) f64(); /* { */ s("}"); }
lab63: goto lab63;
void f64() { if (x64) f65(); /* { */ s("}"); }
lab64: goto lab64;
void f65() { if (x65) f66(); /* { */ s("}"); }
lab65: goto lab65;
void f66() { if (x66) f67(); /* { */ s("}"); }
lab66: goto lab66;
void f67() { if (x67) f68(); /* { */ s("}"); }
lab67: goto lab67;
void f68() { if (x68) f69(); /* { */ s("}"); }
lab68: goto lab68;
void f69() { if (x69) f70(); /* { */ s("}"); }
lab69: goto lab69;
void f70() { if (x70) f71(); /* { */ s("}"); }
lab70: goto lab70;
void f71() { if (x71) f72(); /* { */ s("}"); }
lab71: goto lab71;
void f72() { if (x72) f73(); /* { */ s("}"); }
lab72: goto lab72;
void f73() { if (x73) f74(); /* { */ s("}"); }
lab73: goto lab73;
void f74() { if (x74) f75(); /* { */ s("}"); }
lab74: goto lab74;
void f75() { if (x75) f76(); /* { */ s("}"); }
lab75: goto lab75;
void f76() { if (x76) f77(); /* { */ s("}"); }
lab76: goto lab76;
/* This line starts at 5,089, so 5,120 falls right behind the two characters that open the comment.
   The mark is whole, but what it opened is not: the brace and the closing mark lie beyond the cut,
   and the state has to be carried across even though no word was split. */
void f77() { if (x77) f78(); /* { */ s("}"); }
lab77: goto lab77;
void f78() { if (x78) f79(); /* { */ s("}"); }
lab78: goto lab78;
void f79() { if (x79) f80(); /* { */ s("}"); }
lab79: goto lab79;
void f80() { if (x80) f81(); /* { */ s("}"); }
lab80: goto lab80;
void f81() { if (x81) f82(); /* { */ s("}"); }
lab81: goto lab81;
void f82() { if (x82) f83(); /* { */ s("}"); }
lab82: goto lab82;
void f83() { if (x83) f84(); /* { */ s("}"); }
lab83: goto lab83;
void f84() { if (x84) f85(); /* { */ s("}"); }
lab84: goto lab84;
void f85() { if (x85) f86(); /* { */ s("}"); }
lab85: goto lab85;
void f86() { if (x86) f87(); /* { */ s("}"); }
lab86: goto lab86;
void f87() { if (x87) f88(); /* { */ s("}"); }
lab87: goto lab87;
void f88() { if (x88) f89(); /* { */ s("}"); }
lab88: goto lab88;
void f89() { if (x89) f90(); /* { */ s("}"); }
lab89: goto lab89;
void f90() { if (x90) f91(); /* { */ s("}"); }
lab90: goto lab90;
void f91() { if (x91) f92(); /* { */ s("}"); }
lab91: goto lab91;
void f92() { if (x92) f93(); /* { */ s("}"); }
lab92: goto lab92;
void f93() { if (x93) f94(); /* { */ s("}"); }
lab93: goto lab93;
void f94() { if (x94) f95(); /* { */ s("}"); }
lab94: goto lab94;
void f95() { if (x95) f96(); /* { */ s("}"); }
lab95: goto lab95;
void f96() { if (x96) f97(); /* { */ s("}"); }
lab96: goto lab96;
void f97() { if (x97) f98(); /* { */ s("}"); }
lab97: goto lab97;
void f98() { if (x98) f99(); /* { */ s("}"); }
lab98: goto lab98;
void f99() { if (x99) f100(); /* { */ s("}"); }
lab99: goto lab99;
void f100() { if (x100) f101(); /* { */ s("}"); }
lab100: goto lab100;
void f101() { if (x101) f102(); /* { */ s("}"); }
lab101: goto lab101;
void f102() { if (x102) f103(); /* { */ s("}"); }
lab102: goto lab102;
void f103() { if (x103) f104(); /* { */ s("}"); }
lab103: goto lab103;
void f104() { if (x104) f105(); /* { */ s("}"); }
lab104: goto lab104;
void f105() { if (x105) f106(); /* { */ s("}"); }
lab105: goto lab105;
void f106() { if (x106) f107(); /* { */ s("}"); }
lab106: goto lab106;
void f107() { if (x107) f108(); /* { */ s("}"); }
/* The line starts at 7,155, and the first 7,168 bytes end after goto and the space behind it. The
   label name would open the next block, where nothing near it says that it is the target of a
   jump; that has to be remembered from the block before. */
lab107: goto lab107;
void f108() { if (x108) f109(); /* { */ s("}"); }
lab108: goto lab108;
void f109() { if (x109) f110(); /* { */ s("}"); }
lab109: goto lab109;
void f110() { if (x110) f111(); /* { */ s("}"); }
lab110: goto lab110;
void f111() { if (x111) f112(); /* { */ s("}"); }
lab111: goto lab111;
void f112() { if (x112) f113(); /* { */ s("}"); }
lab112: goto lab112;
void f113() { if (x113) f114(); /* { */ s("}"); }
lab113: goto lab113;
void f114() { if (x114) f115(); /* { */ s("}"); }
lab114: goto lab114;
void f115() { if (x115) f116(); /* { */ s("}"); }
lab115: goto lab115;
void f116() { if (x116) f117(); /* { */ s("}"); }
lab116: goto lab116;
void f117() { if (x117) f118(); /* { */ s("}"); }
lab117: goto lab117;
void f118() { if (x118) f119(); /* { */ s("}"); }
lab118: goto lab118;
void f119() { if (x119) f120(); /* { */ s("}"); }
lab119: goto lab119;
void f120() { if (x120) f121(); /* { */ s("}"); }
lab120: goto lab120;
void f121() { if (x121) f122(); /* { */ s("}"); }
lab121: goto lab121;
/* This function starts at 8,170, so the first 8,192 bytes end after x122, with the parenthesis of
   the condition still open. The closing one would be the first byte of the next block. A count of
   parentheses begun afresh with each block would fall below zero there. */
void f122() { if (x122) f123(); /* { */ s("}"); }
lab122: goto lab122;
void f123() { if (x123) f124(); /* { */ s("}"); }
lab123: goto lab123;
void f124() { if (x124) f125(); /* { */ s("}"); }
lab124: goto lab124;
void f125() { if (x125) f126(); /* { */ s("}"); }
lab125: goto lab125;
void f126() { if (x126) f127(); /* { */ s("}"); }
lab126: goto lab126;
void f127() { if (x127) f128(); /* { */ s("}"); }
lab127: goto lab127;
void f128() { if (x128) f129(); /* { */ s("}"); }
lab128: goto lab128;
void f129() { if (x129) f130(); /* { */ s("}"); }
lab129: goto lab129;
void f130() { if (x130) f131(); /* { */ s("}"); }
lab130: goto lab130;
void f131() { if (x131) f132(); /* { */ s("}"); }
lab131: goto lab131;
void f132() { if (x132) f133(); /* { */ s("}"); }
lab132: goto lab132;
void f133() { if (x133) f134(); /* { */ s("}"); }
lab133: goto lab133;
void f134() { if (x134) f135(); /* { */ s("}"); }
lab134: goto lab134;
void f135() { if (x135) f136(); /* { */ s("}"); }
lab135: goto lab135;
void f136() { if (x136) f137(); /* { */ s("}"); }
lab136: goto lab136;
void f137() { if (x137) f138(); /* { */ s("}"); }
lab137: goto lab137;
void f138() { if (x138) f139(); /* { */ s("}"); }
lab138: goto lab138;
void f139() { if (x139) f140(); /* { */ s("}"); }
lab139: goto lab139;
void f140() { if (x140) f141(); /* { */ s("}"); }
lab140: goto lab140;
void f141() { if (x141) f142(); /* { */ s("}"); }
lab141: goto lab141;
void f142() { if (x142) f143(); /* { */ s("}"); }
lab142: goto lab142;
void f143() { if (x143) f144(); /* { */ s("}"); }
lab143: goto lab143;
void f144() { if (x144) f145(); /* { */ s("}"); }
lab144: goto lab144;
void f145() { if (x145) f146(); /* { */ s("}"); }
lab145: goto lab145;
void f146() { if (x146) f147(); /* { */ s("}"); }
lab146: goto lab146;
void f147() { if (x147) f148(); /* { */ s("}"); }
lab147: goto lab147;
void f148() { if (x148) f149(); /* { */ s("}"); }
lab148: goto lab148;
void f149() { if (x149) f150(); /* { */ s("}"); }
lab149: goto lab149;
void f150() { if (x150) f151(); /* { */ s("}"); }
lab150: goto lab150;
void f151() { if (x151) f152(); /* { */ s("}"); }
lab151: goto lab151;
void f152() { if (x152) f153(); /* { */ s("}"); }
lab152: goto lab152;
void f153() { if (x153) f154(); /* { */ s("}"); }
lab153: goto lab153;
void f154() { if (x154) f155(); /* { */ s("}"); }
lab154: goto lab154;
void f155() { if (x155) f156(); /* { */ s("}"); }
lab155: goto lab155;
void f156() { if (x156) f157(); /* { */ s("}"); }
lab156: goto lab156;
void f157() { if (x157) f158(); /* { */ s("}"); }
lab157: goto lab157;
void f158() { if (x158) f159(); /* { */ s("}"); }
lab158: goto lab158;
void f159() { if (x159) f160(); /* { */ s("}"); }
lab159: goto lab159;
void f160() { if (x160) f161(); /* { */ s("}"); }
lab160: goto lab160;
void f161() { if (x161) f162(); /* { */ s("}"); }
lab161: goto lab161;
void f162() { if (x162) f163(); /* { */ s("}"); }
lab162: goto lab162;
void f163() { if (x163) f164(); /* { */ s("}"); }
lab163: goto lab163;
void f164() { if (x164) f165(); /* { */ s("}"); }
lab164: goto lab164;
/* The function starts at 11,223, and 11,264 falls between the name s and its opening parenthesis.
   At that point nothing yet shows that s is a call, so the name must be kept until the next
   character that is not blank has been seen, in whichever block it lies. */
void f165() { if (x165) f166(); /* { */ s("}"); }
lab165: goto lab165;
void f166() { if (x166) f167(); /* { */ s("}"); }
lab166: goto lab166;
void f167() { if (x167) f168(); /* { */ s("}"); }
lab167: goto lab167;
void f168() { if (x168) f169(); /* { */ s("}"); }
lab168: goto lab168;
void f169() { if (x169) f170(); /* { */ s("}"); }
lab169: goto lab169;
void f170() { if (x170) f171(); /* { */ s("}"); }
lab170: goto lab170;
void f171() { if (x171) f172(); /* { */ s("}"); }
lab171: goto lab171;
void f172() { if (x172) f173(); /* { */ s("}"); }
lab172: goto lab172;
void f173() { if (x173) f174(); /* { */ s("}"); }
lab173: goto lab173;
void f174() { if (x174) f175(); /* { */ s("}"); }
lab174: goto lab174;
void f175() { if (x175) f176(); /* { */ s("}"); }
lab175: goto lab175;
void f176() { if (x176) f177(); /* { */ s("}"); }
lab176: goto lab176;
void f177() { if (x177) f178(); /* { */ s("}"); }
lab177: goto lab177;
void f178() { if (x178) f179(); /* { */ s("}"); }
lab178: goto lab178;
void f179() { if (x179) f180(); /* { */ s("}"); }
lab179: goto lab179;
/* 6,608 + 80 * 71 is 12,288, exactly three times 4,096. A block of 4,096 bytes would thus begin
   with the first letter of this line, and the one before it end with the line end of lab179. It is
   the even case among the cuts: no word, comment or string is open, and the brace depth is 0. */
void f180() { if (x180) f181(); /* { */ s("}"); }
lab180: goto lab180;
void f181() { if (x181) f182(); /* { */ s("}"); }
lab181: goto lab181;
void f182() { if (x182) f183(); /* { */ s("}"); }
lab182: goto lab182;
void f183() { if (x183) f184(); /* { */ s("}"); }
lab183: goto lab183;
void f184() { if (x184) f185(); /* { */ s("}"); }
lab184: goto lab184;
void f185() { if (x185) f186(); /* { */ s("}"); }
lab185: goto lab185;
void f186() { if (x186) f187(); /* { */ s("}"); }
lab186: goto lab186;
void f187() { if (x187) f188(); /* { */ s("}"); }
lab187: goto lab187;
void f188() { if (x188) f189(); /* { */ s("}"); }
lab188: goto lab188;
void f189() { if (x189) f190(); /* { */ s("}"); }
lab189: goto lab189;
void f190() { if (x190) f191(); /* { */ s("}"); }
lab190: goto lab190;
void f191() { if (x191) f192(); /* { */ s("}"); }
lab191: goto lab191;
void f192() { if (x192) f193(); /* { */ s("}"); }
lab192: goto lab192;
void f193() { if (x193) f194(); /* { */ s("}"); }
lab193: goto lab193;
void f194() { if (x194) f195(); /* { */ s("}"); }
lab194: goto lab194;
void f195() { if (x195) f196(); /* { */ s("}"); }
lab195: goto lab195;
void f196() { if (x196) f197(); /* { */ s("}"); }
lab196: goto lab196;
void f197() { if (x197) f198(); /* { */ s("}"); }
lab197: goto lab197;
void f198() { if (x198) f199(); /* { */ s("}"); }
lab198: goto lab198;
void f199() { if (x199) f200(); /* { */ s("}"); }
lab199: goto lab199;
/* Each position depends on the length of all the text before it. One more character in an earlier
   line would move f180 from 12,288 to 12,289 and shift each later cut by one as well, so even a
   small edit near the top changes which constructs are split further down. */
void f200() { if (x200) f201(); /* { */ s("}"); }
lab200: goto lab200;
void f201() { if (x201) f202(); /* { */ s("}"); }
lab201: goto lab201;
void f202() { if (x202) f203(); /* { */ s("}"); }
lab202: goto lab202;
void f203() { if (x203) f204(); /* { */ s("}"); }
lab203: goto lab203;
void f204() { if (x204) f205(); /* { */ s("}"); }
lab204: goto lab204;
void f205() { if (x205) f206(); /* { */ s("}"); }
lab205: goto lab205;
void f206() { if (x206) f207(); /* { */ s("}"); }
lab206: goto lab206;
void f207() { if (x207) f208(); /* { */ s("}"); }
lab207: goto lab207;
void f208() { if (x208) f209(); /* { */ s("}"); }
/* This line starts at 14,326, ten bytes before 14,336, so the cut falls in the middle of the
   keyword goto. Neither half is a keyword: read separately they would pass for two plain names, go
   and to, and the use of lab208 would be lost. */
lab208: goto lab208;
void f209() { if (x209) f210(); /* { */ s("}"); }
lab209: goto lab209;
void f210() { if (x210) f211(); /* { */ s("}"); }
lab210: goto lab210;
void f211() { if (x211) f212(); /* { */ s("}"); }
lab211: goto lab211;
void f212() { if (x212) f213(); /* { */ s("}"); }
lab212: goto lab212;
void f213() { if (x213) f214(); /* { */ s("}"); }
lab213: goto lab213;
void f214() { if (x214) f215(); /* { */ s("}"); }
lab214: goto lab214;
void f215() { if (x215) f216(); /* { */ s("}"); }
lab215: goto lab215;
void f216() { if (x216) f217(); /* { */ s("}"); }
lab216: goto lab216;
void f217() { if (x217) f218(); /* { */ s("}"); }
lab217: goto lab217;
void f218() { if (x218) f219(); /* { */ s("}"); }
lab218: goto lab218;
void f219() { if (x219) f220(); /* { */ s("}"); }
lab219: goto lab219;
void f220() { if (x220) f221(); /* { */ s("}"); }
lab220: goto lab220;
void f221() { if (x221) f222(); /* { */ s("}"); }
lab221: goto lab221;
void f222() { if (x222) f223(); /* { */ s("}"); }
lab222: goto lab222;
void f223() { if (x223) f224(); /* { */ s("}"); }
lab223: goto lab223;
void f224() { if (x224) f225(); /* { */ s("}"); }
lab224: goto lab224;
void f225() { if (x225) f226(); /* { */ s("}"); }
lab225: goto lab225;
void f226() { if (x226) f227(); /* { */ s("}"); }
lab226: goto lab226;
void f227() { if (x227) f228(); /* { */ s("}"); }
lab227: goto lab227;
void f228() { if (x228) f229(); /* { */ s("}"); }
lab228: goto lab228;
void f229() { if (x229) f230(); /* { */ s("}"); }
lab229: goto lab229;
void f230() { if (x230) f231(); /* { */ s("}"); }
lab230: goto lab230;
void f231() { if (x231) f232(); /* { */ s("}"); }
lab231: goto lab231;
void f232() { if (x232) f233(); /* { */ s("}"); }
lab232: goto lab232;
void f233() { if (x233) f234(); /* { */ s("}"); }
lab233: goto lab233;
void f234() { if (x234) f235(); /* { */ s("}"); }
lab234: goto lab234;
void f235() { if (x235) f236(); /* { */ s("}"); }
lab235: goto lab235;
void f236() { if (x236) f237(); /* { */ s("}"); }
lab236: goto lab236;
/* The function starts at 16,335 and its closing brace is the last of the first 16,384 bytes. The
   next block would open with the line end alone. A reader that counts lines must count this one
   once, neither missing it nor adding a line because a new block has begun. */
void f237() { if (x237) f238(); /* { */ s("}"); }
lab237: goto lab237;
void f238() { if (x238) f239(); /* { */ s("}"); }
lab238: goto lab238;
void f239() { if (x239) f240(); /* { */ s("}"); }
lab239: goto lab239;
void f240() { if (x240) f241(); /* { */ s("}"); }
lab240: goto lab240;
void f241() { if (x241) f242(); /* { */ s("}"); }
lab241: goto lab241;
void f242() { if (x242) f243(); /* { */ s("}"); }
lab242: goto lab242;
void f243() { if (x243) f244(); /* { */ s("}"); }
lab243: goto lab243;
void f244() { if (x244) f245(); /* { */ s("}"); }
lab244: goto lab244;
void f245() { if (x245) f246(); /* { */ s("}"); }
lab245: goto lab245;
void f246() { if (x246) f247(); /* { */ s("}"); }
lab246: goto lab246;
void f247() { if (x247) f248(); /* { */ s("}"); }
lab247: goto lab247;
void f248() { if (x248) f249(); /* { */ s("}"); }
lab248: goto lab248;
void f249() { if (x249) f250(); /* { */ s("}"); }
lab249: goto lab249;
void f250() { if (x250) f251(); /* { */ s("}"); }
lab250: goto lab250;
void f251() { if (x251) f252(); /* { */ s("}"); }
lab251: goto lab251;
void f252() { if (x252) f253(); /* { */ s("}"); }
lab252: goto lab252;
void f253() { if (x253) f254(); /* { */ s("}"); }
lab253: goto lab253;
void f254() { if (x254) f255(); /* { */ s("}"); }
lab254: goto lab254;
/* Taking main as level 0 and f0 as level 1, this function is at level 256, the first that a count
   held in eight bits cannot represent. The text itself stays flat, with no body deeper than one
   brace. The depth arises only when the calls are followed, so reading the file and expanding it
   put different loads on a program. */
void f255() { if (x255) f256(); /* { */ s("}"); }
lab255: goto lab255;
void f256() { if (x256) f257(); /* { */ s("}"); }
lab256: goto lab256;
void f257() { if (x257) f258(); /* { */ s("}"); }
lab257: goto lab257;
void f258() { if (x258) f259(); /* { */ s("}"); }
lab258: goto lab258;
void f259() { if (x259) f260(); /* { */ s("}"); }
lab259: goto lab259;
void f260() { if (x260) f261(); /* { */ s("}"); }
lab260: goto lab260;
void f261() { if (x261) f262(); /* { */ s("}"); }
lab261: goto lab261;
void f262() { if (x262) f263(); /* { */ s("}"); }
lab262: goto lab262;
void f263() { if (x263) f264(); /* { */ s("}"); }
lab263: goto lab263;
void f264() { if (x264) f265(); /* { */ s("}"); }
lab264: goto lab264;
void f265() { if (x265) f266(); /* { */ s("}"); }
lab265: goto lab265;
/* The line starts at 18,394, and 18,432 falls between the star and the slash that close its
   comment. Neither character ends the comment by itself. If the star is forgotten at the cut, the
   comment stays open until the closing mark in f267, and the end of this function, its label and
   the start of the next are swallowed. */
void f266() { if (x266) f267(); /* { */ s("}"); }
lab266: goto lab266;
void f267() { if (x267) f268(); /* { */ s("}"); }
lab267: goto lab267;
void f268() { if (x268) f269(); /* { */ s("}"); }
lab268: goto lab268;
void f269() { if (x269) f270(); /* { */ s("}"); }
lab269: goto lab269;
void f270() { if (x270) f271(); /* { */ s("}"); }
lab270: goto lab270;
void f271() { if (x271) f272(); /* { */ s("}"); }
lab271: goto lab271;
void f272() { if (x272) f273(); /* { */ s("}"); }
lab272: goto lab272;
void f273() { if (x273) f274(); /* { */ s("}"); }
lab273: goto lab273;
void f274() { if (x274) f275(); /* { */ s("}"); }
lab274: goto lab274;
void f275() { if (x275) f276(); /* { */ s("}"); }
lab275: goto lab275;
void f276() { if (x276) f277(); /* { */ s("}"); }
lab276: goto lab276;
void f277() { if (x277) f278(); /* { */ s("}"); }
lab277: goto lab277;
void f278() { if (x278) f279(); /* { */ s("}"); }
lab278: goto lab278;
void f279() { if (x279) f280(); /* { */ s("}"); }
lab279: goto lab279;
void f280() { if (x280) f281(); /* { */ s("}"); }
lab280: goto lab280;
void f281() { if (x281) f282(); /* { */ s("}"); }
lab281: goto lab281;
void f282() { if (x282) f283(); /* { */ s("}"); }
lab282: goto lab282;
void f283() { if (x283) f284(); /* { */ s("}"); }
lab283: goto lab283;
void f284() { if (x284) f285(); /* { */ s("}"); }
lab284: goto lab284;
void f285() { if (x285) f286(); /* { */ s("}"); }
lab285: goto lab285;
void f286() { if (x286) f287(); /* { */ s("}"); }
lab286: goto lab286;
void f287() { if (x287) f288(); /* { */ s("}"); }
lab287: goto lab287;
void f288() { if (x288) f289(); /* { */ s("}"); }
lab288: goto lab288;
void f289() { if (x289) f290(); /* { */ s("}"); }
lab289: goto lab289;
void f290() { if (x290) f291(); /* { */ s("}"); }
lab290: goto lab290;
void f291() { if (x291) f292(); /* { */ s("}"); }
lab291: goto lab291;
void f292() { if (x292) f293(); /* { */ s("}"); }
lab292: goto lab292;
void f293() { if (x293) f294(); /* { */ s("}"); }
lab293: goto lab293;
void f294() { if (x294) f295(); /* { */ s("}"); }
lab294: goto lab294;
/* The first 20,480 bytes end in the middle of the called name, after f29, as the line starts at
   20,453. f29 is a function of this file as well, so a name ended at the cut would look quite
   valid. It would also point back up the chain, and a chain without recursion would seem to have a
   loop. */
void f295() { if (x295) f296(); /* { */ s("}"); }
lab295: goto lab295;
void f296() { if (x296) f297(); /* { */ s("}"); }
lab296: goto lab296;
void f297() { if (x297) f298(); /* { */ s("}"); }
lab297: goto lab297;
void f298() { if (x298) f299(); /* { */ s("}"); }
lab298: goto lab298;
void f299() { if (x299) f300(); /* { */ s("}"); }
lab299: goto lab299;
void f300() { if (x300) f301(); /* { */ s("}"); }
lab300: goto lab300;
void f301() { if (x301) f302(); /* { */ s("}"); }
lab301: goto lab301;
void f302() { if (x302) f303(); /* { */ s("}"); }
lab302: goto lab302;
void f303() { if (x303) f304(); /* { */ s("}"); }
lab303: goto lab303;
void f304() { if (x304) f305(); /* { */ s("}"); }
lab304: goto lab304;
void f305() { if (x305) f306(); /* { */ s("}"); }
lab305: goto lab305;
void f306() { if (x306) f307(); /* { */ s("}"); }
lab306: goto lab306;
void f307() { if (x307) f308(); /* { */ s("}"); }
lab307: goto lab307;
void f308() { if (x308) f309(); /* { */ s("}"); }
lab308: goto lab308;
void f309() { if (x309) f310(); /* { */ s("}"); }
lab309: goto lab309;
void f310() { if (x310) f311(); /* { */ s("}"); }
lab310: goto lab310;
void f311() { if (x311) f312(); /* { */ s("}"); }
lab311: goto lab311;
void f312() { if (x312) f313(); /* { */ s("}"); }
lab312: goto lab312;
void f313() { if (x313) f314(); /* { */ s("}"); }
lab313: goto lab313;
void f314() { if (x314) f315(); /* { */ s("}"); }
lab314: goto lab314;
void f315() { if (x315) f316(); /* { */ s("}"); }
lab315: goto lab315;
void f316() { if (x316) f317(); /* { */ s("}"); }
lab316: goto lab316;
void f317() { if (x317) f318(); /* { */ s("}"); }
lab317: goto lab317;
void f318() { if (x318) f319(); /* { */ s("}"); }
lab318: goto lab318;
void f319() { if (x319) f320(); /* { */ s("}"); }
lab319: goto lab319;
void f320() { if (x320) f321(); /* { */ s("}"); }
lab320: goto lab320;
void f321() { if (x321) f322(); /* { */ s("}"); }
lab321: goto lab321;
void f322() { if (x322) f323(); /* { */ s("}"); }
lab322: goto lab322;
void f323() { if (x323) f324(); /* { */ s("}"); }
lab323: goto lab323;
void f324() { if (x324) f325(); /* { */ s("}"); }
lab324: goto lab324;
void f325() { if (x325) f326(); /* { */ s("}"); }
lab325: goto lab325;
void f326() { if (x326) f327(); /* { */ s("}"); }
lab326: goto lab326;
void f327() { if (x327) f328(); /* { */ s("}"); }
lab327: goto lab327;
void f328() { if (x328) f329(); /* { */ s("}"); }
lab328: goto lab328;
void f329() { if (x329) f330(); /* { */ s("}"); }
lab329: goto lab329;
void f330() { if (x330) f331(); /* { */ s("}"); }
lab330: goto lab330;
void f331() { if (x331) f332(); /* { */ s("}"); }
lab331: goto lab331;
void f332() { if (x332) f333(); /* { */ s("}"); }
lab332: goto lab332;
void f333() { if (x333) f334(); /* { */ s("}"); }
lab333: goto lab333;
void f334() { if (x334) f335(); /* { */ s("}"); }
lab334: goto lab334;
void f335() { if (x335) f336(); /* { */ s("}"); }
lab335: goto lab335;
void f336() { if (x336) f337(); /* { */ s("}"); }
lab336: goto lab336;
void f337() { if (x337) f338(); /* { */ s("}"); }
lab337: goto lab337;
void f338() { if (x338) f339(); /* { */ s("}"); }
lab338: goto lab338;
void f339() { if (x339) f340(); /* { */ s("}"); }
lab339: goto lab339;
void f340() { if (x340) f341(); /* { */ s("}"); }
lab340: goto lab340;
void f341() { if (x341) f342(); /* { */ s("}"); }
lab341: goto lab341;
void f342() { if (x342) f343(); /* { */ s("}"); }
lab342: goto lab342;
void f343() { if (x343) f344(); /* { */ s("}"); }
lab343: goto lab343;
void f344() { if (x344) f345(); /* { */ s("}"); }
lab344: goto lab344;
void f345() { if (x345) f346(); /* { */ s("}"); }
lab345: goto lab345;
void f346() { if (x346) f347(); /* { */ s("}"); }
lab346: goto lab346;
void f347() { if (x347) f348(); /* { */ s("}"); }
lab347: goto lab347;
void f348() { if (x348) f349(); /* { */ s("}"); }
lab348: goto lab348;
void f349() { if (x349) f350(); /* { */ s("}"); }
lab349: goto lab349;
void f350() { if (x350) f351(); /* { */ s("}"); }
lab350: goto lab350;
void f351() { if (x351) f352(); /* { */ s("}"); }
lab351: goto lab351;
void f352() { if (x352) f353(); /* { */ s("}"); }
lab352: goto lab352;
/* This function starts at 24,571, only five bytes before 24,576, so void and the space after it
   end one block and the name starts the next. The return type and the name it belongs to are then
   never in the same block. */
void f353() { if (x353) f354(); /* { */ s("}"); }
lab353: goto lab353;
void f354() { if (x354) f355(); /* { */ s("}"); }
lab354: goto lab354;
void f355() { if (x355) f356(); /* { */ s("}"); }
lab355: goto lab355;
void f356() { if (x356) f357(); /* { */ s("}"); }
lab356: goto lab356;
void f357() { if (x357) f358(); /* { */ s("}"); }
lab357: goto lab357;
void f358() { if (x358) f359(); /* { */ s("}"); }
lab358: goto lab358;
void f359() { if (x359) f360(); /* { */ s("}"); }
lab359: goto lab359;
void f360() { if (x360) f361(); /* { */ s("}"); }
lab360: goto lab360;
void f361() { if (x361) f362(); /* { */ s("}"); }
lab361: goto lab361;
void f362() { if (x362) f363(); /* { */ s("}"); }
lab362: goto lab362;
void f363() { if (x363) f364(); /* { */ s("}"); }
lab363: goto lab363;
void f364() { if (x364) f365(); /* { */ s("}"); }
lab364: goto lab364;
void f365() { if (x365) f366(); /* { */ s("}"); }
lab365: goto lab365;
void f366() { if (x366) f367(); /* { */ s("}"); }
lab366: goto lab366;
void f367() { if (x367) f368(); /* { */ s("}"); }
lab367: goto lab367;
void f368() { if (x368) f369(); /* { */ s("}"); }
lab368: goto lab368;
void f369() { if (x369) f370(); /* { */ s("}"); }
lab369: goto lab369;
void f370() { if (x370) f371(); /* { */ s("}"); }
lab370: goto lab370;
void f371() { if (x371) f372(); /* { */ s("}"); }
lab371: goto lab371;
void f372() { if (x372) f373(); /* { */ s("}"); }
lab372: goto lab372;
void f373() { if (x373) f374(); /* { */ s("}"); }
lab373: goto lab373;
void f374() { if (x374) f375(); /* { */ s("}"); }
lab374: goto lab374;
void f375() { if (x375) f376(); /* { */ s("}"); }
lab375: goto lab375;
void f376() { if (x376) f377(); /* { */ s("}"); }
lab376: goto lab376;
void f377() { if (x377) f378(); /* { */ s("}"); }
lab377: goto lab377;
void f378() { if (x378) f379(); /* { */ s("}"); }
lab378: goto lab378;
void f379() { if (x379) f380(); /* { */ s("}"); }
lab379: goto lab379;
void f380() { if (x380) f381(); /* { */ s("}"); }
lab380: goto lab380;
void f381() { if (x381) f382(); /* { */ s("}"); }
lab381: goto lab381;
void f382() { if (x382) f383(); /* { */ s("}"); }
lab382: goto lab382;
void f383() { if (x383) f384(); /* { */ s("}"); }
lab383: goto lab383;
void f384() { if (x384) f385(); /* { */ s("}"); }
lab384: goto lab384;
void f385() { if (x385) f386(); /* { */ s("}"); }
lab385: goto lab385;
void f386() { if (x386) f387(); /* { */ s("}"); }
lab386: goto lab386;
void f387() { if (x387) f388(); /* { */ s("}"); }
lab387: goto lab387;
void f388() { if (x388) f389(); /* { */ s("}"); }
lab388: goto lab388;
void f389() { if (x389) f390(); /* { */ s("}"); }
lab389: goto lab389;
void f390() { if (x390) f391(); /* { */ s("}"); }
lab390: goto lab390;
void f391() { if (x391) f392(); /* { */ s("}"); }
lab391: goto lab391;
void f392() { if (x392) f393(); /* { */ s("}"); }
lab392: goto lab392;
void f393() { if (x393) f394(); /* { */ s("}"); }
lab393: goto lab393;
void f394() { if (x394) f395(); /* { */ s("}"); }
lab394: goto lab394;
void f395() { if (x395) f396(); /* { */ s("}"); }
lab395: goto lab395;
void f396() { if (x396) f397(); /* { */ s("}"); }
lab396: goto lab396;
void f397() { if (x397) f398(); /* { */ s("}"); }
lab397: goto lab397;
void f398() { if (x398) f399(); /* { */ s("}"); }
lab398: goto lab398;
void f399() { if (x399) f400(); /* { */ s("}"); }
lab399: goto lab399;
void f400() { if (x400) f401(); /* { */ s("}"); }
lab400: goto lab400;
void f401() { if (x401) f402(); /* { */ s("}"); }
lab401: goto lab401;
void f402() { if (x402) f403(); /* { */ s("}"); }
lab402: goto lab402;
void f403() { if (x403) f404(); /* { */ s("}"); }
lab403: goto lab403;
void f404() { if (x404) f405(); /* { */ s("}"); }
lab404: goto lab404;
void f405() { if (x405) f406(); /* { */ s("}"); }
lab405: goto lab405;
void f406() { if (x406) f407(); /* { */ s("}"); }
lab406: goto lab406;
void f407() { if (x407) f408(); /* { */ s("}"); }
lab407: goto lab407;
void f408() { if (x408) f409(); /* { */ s("}"); }
lab408: goto lab408;
void f409() { if (x409) f410(); /* { */ s("}"); }
lab409: goto lab409;
void f410() { if (x410) f411(); /* { */ s("}"); }
/* The line starts at 28,668 and the first 28,672 bytes end after lab4. Here it is the definition
   that is cut: the colon, which makes the name a label, comes only after the remaining digits.
   Taken in two pieces, lab4 would have no colon and lab410 would never be defined. */
lab410: goto lab410;
void f411() { if (x411) f412(); /* { */ s("}"); }
lab411: goto lab411;
void f412() { if (x412) f413(); /* { */ s("}"); }
lab412: goto lab412;
void f413() { if (x413) f414(); /* { */ s("}"); }
lab413: goto lab413;
void f414() { if (x414) f415(); /* { */ s("}"); }
lab414: goto lab414;
void f415() { if (x415) f416(); /* { */ s("}"); }
lab415: goto lab415;
void f416() { if (x416) f417(); /* { */ s("}"); }
lab416: goto lab416;
void f417() { if (x417) f418(); /* { */ s("}"); }
lab417: goto lab417;
void f418() { if (x418) f419(); /* { */ s("}"); }
lab418: goto lab418;
void f419() { if (x419) f420(); /* { */ s("}"); }
lab419: goto lab419;
void f420() { if (x420) f421(); /* { */ s("}"); }
lab420: goto lab420;
void f421() { if (x421) f422(); /* { */ s("}"); }
lab421: goto lab421;
void f422() { if (x422) f423(); /* { */ s("}"); }
lab422: goto lab422;
void f423() { if (x423) f424(); /* { */ s("}"); }
lab423: goto lab423;
void f424() { if (x424) f425(); /* { */ s("}"); }
lab424: goto lab424;
void f425() { if (x425) f426(); /* { */ s("}"); }
lab425: goto lab425;
void f426() { if (x426) f427(); /* { */ s("}"); }
lab426: goto lab426;
void f427() { if (x427) f428(); /* { */ s("}"); }
lab427: goto lab427;
void f428() { if (x428) f429(); /* { */ s("}"); }
lab428: goto lab428;
void f429() { if (x429) f430(); /* { */ s("}"); }
lab429: goto lab429;
void f430() { if (x430) f431(); /* { */ s("}"); }
lab430: goto lab430;
void f431() { if (x431) f432(); /* { */ s("}"); }
lab431: goto lab431;
void f432() { if (x432) f433(); /* { */ s("}"); }
lab432: goto lab432;
void f433() { if (x433) f434(); /* { */ s("}"); }
lab433: goto lab433;
void f434() { if (x434) f435(); /* { */ s("}"); }
lab434: goto lab434;
void f435() { if (x435) f436(); /* { */ s("}"); }
lab435: goto lab435;
void f436() { if (x436) f437(); /* { */ s("}"); }
lab436: goto lab436;
void f437() { if (x437) f438(); /* { */ s("}"); }
lab437: goto lab437;
void f438() { if (x438) f439(); /* { */ s("}"); }
lab438: goto lab438;
/* The function starts at 30,677, and the first 30,720 bytes end right behind the opening quote of
   the string. The closing brace would be the first byte of the next block. Read without the memory
   of an open string, it would end the function there, and the quote after it would seem to open a
   string instead of closing one. */
void f439() { if (x439) f440(); /* { */ s("}"); }
lab439: goto lab439;
void f440() { if (x440) f441(); /* { */ s("}"); }
lab440: goto lab440;
void f441() { if (x441) f442(); /* { */ s("}"); }
lab441: goto lab441;
void f442() { if (x442) f443(); /* { */ s("}"); }
lab442: goto lab442;
void f443() { if (x443) f444(); /* { */ s("}"); }
lab443: goto lab443;
void f444() { if (x444) f445(); /* { */ s("}"); }
lab444: goto lab444;
void f445() { if (x445) f446(); /* { */ s("}"); }
lab445: goto lab445;
void f446() { if (x446) f447(); /* { */ s("}"); }
lab446: goto lab446;
void f447() { if (x447) f448(); /* { */ s("}"); }
lab447: goto lab447;
void f448() { if (x448) f449(); /* { */ s("}"); }
lab448: goto lab448;
void f449() { if (x449) f450(); /* { */ s("}"); }
lab449: goto lab449;
void f450() { if (x450) f451(); /* { */ s("}"); }
lab450: goto lab450;
void f451() { if (x451) f452(); /* { */ s("}"); }
lab451: goto lab451;
void f452() { if (x452) f453(); /* { */ s("}"); }
lab452: goto lab452;
void f453() { if (x453) f454(); /* { */ s("}"); }
lab453: goto lab453;
/* 31,744 is two bytes into this line, which starts at 31,742, so the keyword void itself is split.
   The brace depth is 0 here, and the two halves would look like names at file level in front of a
   function. */
void f454() { if (x454) f455(); /* { */ s("}"); }
lab454: goto lab454;
void f455() { if (x455) f456(); /* { */ s("}"); }
lab455: goto lab455;
void f456() { if (x456) f457(); /* { */ s("}"); }
lab456: goto lab456;
void f457() { if (x457) f458(); /* { */ s("}"); }
lab457: goto lab457;
void f458() { if (x458) f459(); /* { */ s("}"); }
lab458: goto lab458;
void f459() { if (x459) f460(); /* { */ s("}"); }
lab459: goto lab459;
void f460() { if (x460) f461(); /* { */ s("}"); }
lab460: goto lab460;
void f461() { if (x461) f462(); /* { */ s("}"); }
lab461: goto lab461;
void f462() { if (x462) f463(); /* { */ s("}"); }
lab462: goto lab462;
void f463() { if (x463) f464(); /* { */ s("}"); }
lab463: goto lab463;
void f464() { if (x464) f465(); /* { */ s("}"); }
lab464: goto lab464;
void f465() { if (x465) f466(); /* { */ s("}"); }
lab465: goto lab465;
void f466() { if (x466) f467(); /* { */ s("}"); }
lab466: goto lab466;
void f467() { if (x467) f468(); /* { */ s("}"); }
lab467: goto lab467;
/* The function starts at 32,736, and 32,768 is the position of the slash that opens its comment.
   The call of f469 and the blank behind it end the block, as in f46, but now at a power of two. A
   slash as the first character of a block can be judged only with the one that follows it. */
void f468() { if (x468) f469(); /* { */ s("}"); }
lab468: goto lab468;
void f469() { if (x469) f470(); /* { */ s("}"); }
lab469: goto lab469;
void f470() { if (x470) f471(); /* { */ s("}"); }
lab470: goto lab470;
void f471() { if (x471) f472(); /* { */ s("}"); }
lab471: goto lab471;
void f472() { if (x472) f473(); /* { */ s("}"); }
lab472: goto lab472;
void f473() { if (x473) f474(); /* { */ s("}"); }
lab473: goto lab473;
void f474() { if (x474) f475(); /* { */ s("}"); }
lab474: goto lab474;
void f475() { if (x475) f476(); /* { */ s("}"); }
lab475: goto lab475;
void f476() { if (x476) f477(); /* { */ s("}"); }
lab476: goto lab476;
void f477() { if (x477) f478(); /* { */ s("}"); }
lab477: goto lab477;
void f478() { if (x478) f479(); /* { */ s("}"); }
lab478: goto lab478;
void f479() { if (x479) f480(); /* { */ s("}"); }
lab479: goto lab479;
void f480() { if (x480) f481(); /* { */ s("}"); }
lab480: goto lab480;
void f481() { if (x481) f482(); /* { */ s("}"); }
lab481: goto lab481;
void f482() { if (x482) f483(); /* { */ s("}"); }
lab482: goto lab482;
void f483() { if (x483) f484(); /* { */ s("}"); }
lab483: goto lab483;
void f484() { if (x484) f485(); /* { */ s("}"); }
lab484: goto lab484;
void f485() { if (x485) f486(); /* { */ s("}"); }
lab485: goto lab485;
void f486() { if (x486) f487(); /* { */ s("}"); }
lab486: goto lab486;
void f487() { if (x487) f488(); /* { */ s("}"); }
lab487: goto lab487;
void f488() { if (x488) f489(); /* { */ s("}"); }
lab488: goto lab488;
void f489() { if (x489) f490(); /* { */ s("}"); }
lab489: goto lab489;
void f490() { if (x490) f491(); /* { */ s("}"); }
lab490: goto lab490;
void f491() { if (x491) f492(); /* { */ s("}"); }
lab491: goto lab491;
void f492() { if (x492) f493(); /* { */ s("}"); }
lab492: goto lab492;
void f493() { if (x493) f494(); /* { */ s("}"); }
lab493: goto lab493;
void f494() { if (x494) f495(); /* { */ s("}"); }
lab494: goto lab494;
void f495() { if (x495) f496(); /* { */ s("}"); }
lab495: goto lab495;
void f496() { if (x496) f497(); /* { */ s("}"); }
lab496: goto lab496;
void f497() { if (x497) f498(); /* { */ s("}"); }
lab497: goto lab497;
void f498() { if (x498) f499(); /* { */ s("}"); }
lab498: goto lab498;
void f499() { if (x499) f500(); /* { */ s("}"); }
lab499: goto lab499;
/* Each f function has a single caller, so the chain has no way round a gap. If this definition
   were missed, the 70 functions from f501 to f570 could no longer be reached from main. One wrong
   cut anywhere above therefore shows in the result as a chain that stops short. */
void f500() { if (x500) f501(); /* { */ s("}"); }
lab500: goto lab500;
void f501() { if (x501) f502(); /* { */ s("}"); }
lab501: goto lab501;
void f502() { if (x502) f503(); /* { */ s("}"); }
lab502: goto lab502;
void f503() { if (x503) f504(); /* { */ s("}"); }
lab503: goto lab503;
void f504() { if (x504) f505(); /* { */ s("}"); }
lab504: goto lab504;
void f505() { if (x505) f506(); /* { */ s("}"); }
lab505: goto lab505;
void f506() { if (x506) f507(); /* { */ s("}"); }
lab506: goto lab506;
void f507() { if (x507) f508(); /* { */ s("}"); }
lab507: goto lab507;
void f508() { if (x508) f509(); /* { */ s("}"); }
lab508: goto lab508;
void f509() { if (x509) f510(); /* { */ s("}"); }
lab509: goto lab509;
void f510() { if (x510) f511(); /* { */ s("}"); }
lab510: goto lab510;
void f511() { if (x511) f512(); /* { */ s("}"); }
lab511: goto lab511;
void f512() { if (x512) f513(); /* { */ s("}"); }
lab512: goto lab512;
void f513() { if (x513) f514(); /* { */ s("}"); }
lab513: goto lab513;
void f514() { if (x514) f515(); /* { */ s("}"); }
lab514: goto lab514;
void f515() { if (x515) f516(); /* { */ s("}"); }
lab515: goto lab515;
void f516() { if (x516) f517(); /* { */ s("}"); }
lab516: goto lab516;
void f517() { if (x517) f518(); /* { */ s("}"); }
lab517: goto lab517;
void f518() { if (x518) f519(); /* { */ s("}"); }
lab518: goto lab518;
void f519() { if (x519) f520(); /* { */ s("}"); }
lab519: goto lab519;
void f520() { if (x520) f521(); /* { */ s("}"); }
lab520: goto lab520;
void f521() { if (x521) f522(); /* { */ s("}"); }
lab521: goto lab521;
void f522() { if (x522) f523(); /* { */ s("}"); }
lab522: goto lab522;
void f523() { if (x523) f524(); /* { */ s("}"); }
lab523: goto lab523;
void f524() { if (x524) f525(); /* { */ s("}"); }
lab524: goto lab524;
void f525() { if (x525) f526(); /* { */ s("}"); }
lab525: goto lab525;
/* This function starts at 36,854, and 36,864 falls between the two parentheses behind its name. It
   is the last multiple of 4,096 in the file. What follows, from the closing parenthesis to the
   end, is 3,185 bytes, so a reader with blocks of that size finishes on one that is only partly
   filled. */
void f526() { if (x526) f527(); /* { */ s("}"); }
lab526: goto lab526;
void f527() { if (x527) f528(); /* { */ s("}"); }
lab527: goto lab527;
void f528() { if (x528) f529(); /* { */ s("}"); }
lab528: goto lab528;
void f529() { if (x529) f530(); /* { */ s("}"); }
lab529: goto lab529;
void f530() { if (x530) f531(); /* { */ s("}"); }
lab530: goto lab530;
void f531() { if (x531) f532(); /* { */ s("}"); }
lab531: goto lab531;
void f532() { if (x532) f533(); /* { */ s("}"); }
lab532: goto lab532;
void f533() { if (x533) f534(); /* { */ s("}"); }
lab533: goto lab533;
void f534() { if (x534) f535(); /* { */ s("}"); }
lab534: goto lab534;
void f535() { if (x535) f536(); /* { */ s("}"); }
lab535: goto lab535;
void f536() { if (x536) f537(); /* { */ s("}"); }
lab536: goto lab536;
void f537() { if (x537) f538(); /* { */ s("}"); }
lab537: goto lab537;
void f538() { if (x538) f539(); /* { */ s("}"); }
lab538: goto lab538;
void f539() { if (x539) f540(); /* { */ s("}"); }
lab539: goto lab539;
void f540() { if (x540) f541(); /* { */ s("}"); }
lab540: goto lab540;
void f541() { if (x541) f542(); /* { */ s("}"); }
lab541: goto lab541;
void f542() { if (x542) f543(); /* { */ s("}"); }
lab542: goto lab542;
void f543() { if (x543) f544(); /* { */ s("}"); }
lab543: goto lab543;
void f544() { if (x544) f545(); /* { */ s("}"); }
lab544: goto lab544;
void f545() { if (x545) f546(); /* { */ s("}"); }
lab545: goto lab545;
void f546() { if (x546) f547(); /* { */ s("}"); }
lab546: goto lab546;
void f547() { if (x547) f548(); /* { */ s("}"); }
lab547: goto lab547;
void f548() { if (x548) f549(); /* { */ s("}"); }
lab548: goto lab548;
void f549() { if (x549) f550(); /* { */ s("}"); }
lab549: goto lab549;
void f550() { if (x550) f551(); /* { */ s("}"); }
lab550: goto lab550;
void f551() { if (x551) f552(); /* { */ s("}"); }
lab551: goto lab551;
void f552() { if (x552) f553(); /* { */ s("}"); }
lab552: goto lab552;
void f553() { if (x553) f554(); /* { */ s("}"); }
lab553: goto lab553;
void f554() { if (x554) f555(); /* { */ s("}"); }
lab554: goto lab554;
void f555() { if (x555) f556(); /* { */ s("}"); }
lab555: goto lab555;
void f556() { if (x556) f557(); /* { */ s("}"); }
lab556: goto lab556;
void f557() { if (x557) f558(); /* { */ s("}"); }
lab557: goto lab557;
void f558() { if (x558) f559(); /* { */ s("}"); }
lab558: goto lab558;
void f559() { if (x559) f560(); /* { */ s("}"); }
lab559: goto lab559;
void f560() { if (x560) f561(); /* { */ s("}"); }
lab560: goto lab560;
void f561() { if (x561) f562(); /* { */ s("}"); }
lab561: goto lab561;
void f562() { if (x562) f563(); /* { */ s("}"); }
lab562: goto lab562;
void f563() { if (x563) f564(); /* { */ s("}"); }
lab563: goto lab563;
void f564() { if (x564) f565(); /* { */ s("}"); }
lab564: goto lab564;
void f565() { if (x565) f566(); /* { */ s("}"); }
lab565: goto lab565;
void f566() { if (x566) f567(); /* { */ s("}"); }
lab566: goto lab566;
void f567() { if (x567) f568(); /* { */ s("}"); }
lab567: goto lab567;
void f568() { if (x568) f569(); /* { */ s("}"); }
lab568: goto lab568;
void f569() { if (x569) f570(); /* { */ s("}"); }
lab569: goto lab569;
/* The chain ends here without a last function: f571 is called but not defined, so like s it has to
   be treated as a name from elsewhere. The line starts at 6,608 + 470 * 71 = 39,978. */
void f570() { if (x570) f571(); /* { */ s("}"); }
/* After this line the program text comes to 40,049 bytes. It ends at brace depth 0 with no comment
   or string open, so anything still open at this point comes from a mistake made further up. */
lab570: goto lab570;
