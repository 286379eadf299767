; code room_code arguments 0 locals arguments s __t i
    push.i.e 0
    conv.i.v
    pop.v.v $s$ [-7]
    call.i get_timer [0]
    pop.v.v $__t$ [-7]
    push.i.e 0
    conv.i.v
    pop.v.v $i$ [-7]
for_1:
    push.v $i$ [-7]
    push.i 3000000
    conv.i.v
    set.v.v [256]
    bf endfor_3
    push.v $i$ [-7]
    push.i.e 10
    conv.i.v
    mod.v.v
    dup.v 0
    push.i.e 0
    conv.i.v
    set.v.v [0x300]
    bt case_5
    dup.v 0
    push.i.e 1
    conv.i.v
    set.v.v [0x300]
    bt case_6
    dup.v 0
    push.i.e 2
    conv.i.v
    set.v.v [0x300]
    bt case_7
    dup.v 0
    push.i.e 3
    conv.i.v
    set.v.v [0x300]
    bt case_8
    dup.v 0
    push.i.e 4
    conv.i.v
    set.v.v [0x300]
    bt case_9
    dup.v 0
    push.i.e 5
    conv.i.v
    set.v.v [0x300]
    bt case_10
    dup.v 0
    push.i.e 6
    conv.i.v
    set.v.v [0x300]
    bt case_11
    dup.v 0
    push.i.e 7
    conv.i.v
    set.v.v [0x300]
    bt case_12
    dup.v 0
    push.i.e 8
    conv.i.v
    set.v.v [0x300]
    bt case_13
    dup.v 0
    push.i.e 9
    conv.i.v
    set.v.v [0x300]
    bt case_14
    b endswitch_4
case_5:
    push.v $s$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $s$ [-7]
    b endswitch_4
case_6:
    push.v $s$ [-7]
    push.i.e 3
    conv.i.v
    add.v.v
    pop.v.v $s$ [-7]
    b endswitch_4
case_7:
    push.v $s$ [-7]
    push.i.e 2
    conv.i.v
    sub.v.v
    pop.v.v $s$ [-7]
    b endswitch_4
case_8:
    push.v $s$ [-7]
    push.i.e 5
    conv.i.v
    add.v.v
    pop.v.v $s$ [-7]
    b endswitch_4
case_9:
    push.v $s$ [-7]
    push.i.e 7
    conv.i.v
    add.v.v
    pop.v.v $s$ [-7]
    b endswitch_4
case_10:
    push.v $s$ [-7]
    push.i.e 1
    conv.i.v
    sub.v.v
    pop.v.v $s$ [-7]
    b endswitch_4
case_11:
    push.v $s$ [-7]
    push.i.e 2
    conv.i.v
    add.v.v
    pop.v.v $s$ [-7]
    b endswitch_4
case_12:
    push.v $s$ [-7]
    push.i.e 4
    conv.i.v
    add.v.v
    pop.v.v $s$ [-7]
    b endswitch_4
case_13:
    push.v $s$ [-7]
    push.i.e 3
    conv.i.v
    sub.v.v
    pop.v.v $s$ [-7]
    b endswitch_4
case_14:
    push.v $s$ [-7]
    push.i.e 6
    conv.i.v
    add.v.v
    pop.v.v $s$ [-7]
    b endswitch_4
endswitch_4:
    popz.v
step_2:
    push.v $i$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $i$ [-7]
    b for_1
endfor_3:
    call.i get_timer [0]
    push.v $__t$ [-7]
    sub.v.v
    pop.v.v $__t$ [-7]
    push.s "@ "
    conv.s.v
    push.v $__t$ [-7]
    call.i string [1]
    add.v.v
    push.s " "
    conv.s.v
    add.v.v
    push.v $s$ [-7]
    call.i string [1]
    add.v.v
    call.i show_debug_message [1]
    popz.v
; end
