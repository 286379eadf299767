; code few_create arguments 0 locals arguments
    push.i.e 1
    conv.i.v
    pop.v.v $vx$ [-1]
    push.i.e 100
    conv.i.v
    pop.v.v $hp$ [-1]
; end
; code many_create arguments 0 locals arguments
    push.i.e 1
    conv.i.v
    pop.v.v $vx$ [-1]
    push.i.e 100
    conv.i.v
    pop.v.v $hp$ [-1]
; end
; code room_code arguments 0 locals arguments t few many
    push.i.e 100
    dup.i 0
    push.e 0
    set.i.i [0x200]
    bt endrepeat_3
repeat_1:
    push.i.e 0
    conv.i.v
    push.i.e 0
    conv.i.v
    push.i.e 0
    conv.i.v
    call.i instance_create [3]
    popz.v
count_2:
    push.e 1
    sub.i.i
    dup.i 0
    conv.i.b
    bt repeat_1
endrepeat_3:
    popz.i
    push.i.e 10000
    dup.i 0
    push.e 0
    set.i.i [0x200]
    bt endrepeat_6
repeat_4:
    push.i.e 1
    conv.i.v
    push.i.e 0
    conv.i.v
    push.i.e 0
    conv.i.v
    call.i instance_create [3]
    popz.v
count_5:
    push.e 1
    sub.i.i
    dup.i 0
    conv.i.b
    bt repeat_4
endrepeat_6:
    popz.i
    call.i get_timer [0]
    pop.v.v $t$ [-7]
    push.i.e 10000
    dup.i 0
    push.e 0
    set.i.i [0x200]
    bt endrepeat_9
repeat_7:
    push.i.e 0
    pushenv nextwith_11
with_10:
    push.v $x$ [-1]
    push.v $vx$ [-1]
    add.v.v
    pop.v.v $x$ [-1]
    push.v $hp$ [-1]
    push.i.e 1
    conv.i.v
    sub.v.v
    pop.v.v $hp$ [-1]
nextwith_11:
    popenv with_10
endwith_12:
count_8:
    push.e 1
    sub.i.i
    dup.i 0
    conv.i.b
    bt repeat_7
endrepeat_9:
    popz.i
    call.i get_timer [0]
    push.v $t$ [-7]
    sub.v.v
    pop.v.v $few$ [-7]
    call.i get_timer [0]
    pop.v.v $t$ [-7]
    push.i.e 100
    dup.i 0
    push.e 0
    set.i.i [0x200]
    bt endrepeat_15
repeat_13:
    push.i.e 1
    pushenv nextwith_17
with_16:
    push.v $x$ [-1]
    push.v $vx$ [-1]
    add.v.v
    pop.v.v $x$ [-1]
    push.v $hp$ [-1]
    push.i.e 1
    conv.i.v
    sub.v.v
    pop.v.v $hp$ [-1]
nextwith_17:
    popenv with_16
endwith_18:
count_14:
    push.e 1
    sub.i.i
    dup.i 0
    conv.i.b
    bt repeat_13
endrepeat_15:
    popz.i
    call.i get_timer [0]
    push.v $t$ [-7]
    sub.v.v
    pop.v.v $many$ [-7]
    push.s "@ "
    conv.s.v
    push.v $few$ [-7]
    call.i string [1]
    add.v.v
    push.s " "
    conv.s.v
    add.v.v
    push.v $many$ [-7]
    call.i string [1]
    add.v.v
    call.i show_debug_message [1]
    popz.v
; end
